"""The four-legged animals (and the cat and dog of the cards): one body plan, sized and dressed per
animal (ears, tails, manes, trunks, horns, whiskers, coats). The monkey stands up: monkey.py."""
import math

from . import texture
from .mesh import IDENTITY, Mesh, add, compose, rotation
from .rig import Clip, Skeleton, quat, turns

BLACK, WHITE, PINK = (25, 22, 22), (250, 250, 248), (240, 150, 160)
X, Y, Z = (1, 0, 0), (0, 1, 0), (0, 0, 1)
ALONG_Z = rotation(X, 90)  # an ellipsoid's poles along the body


class Body:
    """The joints of the plan, made from the animal's sizes."""

    def __init__(self, traits):
        self.traits = s = traits
        length, height, hip = s["length"], s["height"], s["legs"]
        self.centre = (0.0, hip + height * 0.45, 0.0)
        k = Skeleton()
        cy = self.centre[1]
        self.hips = k.joint("hips", -1, (0.0, cy, -length * 0.28))
        self.chest = k.joint("chest", self.hips, (0.0, cy, length * 0.28))
        # neck_reach carries the head forward of the chest (a horse's neck leans, a cat's stands).
        self.neck_top = (0.0, cy + height * s.get("neck", 0.55),
                         length * (0.5 + s.get("neck_reach", 0.0)) + s["head"] * 0.3)
        self.head = k.joint("head", self.chest, self.neck_top)
        tail_root = (0.0, cy + height * 0.2, -length * 0.5)
        self.tail = [k.joint("tail1", self.hips, tail_root)]
        self.legs = []
        for name, x, z, parent in (("legFL", 1, 1, self.chest), ("legFR", -1, 1, self.chest),
                                   ("legBL", 1, -1, self.hips), ("legBR", -1, -1, self.hips)):
            # Inside the body's sides, so the legs grow out of it rather than stand beside it.
            top = (x * s["width"] * 0.3, hip + height * 0.2, z * length * 0.33)
            self.legs.append((k.joint(name, parent, top), top))
        self.skeleton = k

    def chain(self, name, parent, points):
        """Joints at each of `points` after the first, each the child of the one before."""
        joints, last = [], parent
        for i, p in enumerate(points):
            last = self.skeleton.joint("%s%d" % (name, i + 1), last, p)
            joints.append(last)
        return joints


def body_binding(body):
    length = body.traits["length"]

    def bind(r, c, p):
        t = min(max(p[2] / (length * 0.5) * 0.5 + 0.5, 0.0), 1.0)
        return [(body.hips, 1 - t), (body.chest, t)]
    return bind


def build_body(mesh, body):
    s = body.traits
    radii = (s["width"] * 0.5, s["length"] * 0.5, s["height"] * 0.5)
    mesh.ellipsoid(body.centre, radii, s["coat_colour"], body_binding(body), rings=16, segments=24,
                   orient=ALONG_Z, coat=True)
    neck_base = (0.0, body.centre[1] + s["height"] * 0.15, s["length"] * 0.38)
    mesh.tube([(neck_base, s["height"] * 0.28), (body.neck_top, s["head"] * 0.55)], s["colour"],
              lambda r: [(body.chest, 1.0)] if r == 0 else [(body.head, 1.0)], segments=16, caps=False)


def build_legs(mesh, body):
    s = body.traits
    thick = s["leg_width"]
    for joint, top in body.legs:
        knee = (top[0], top[1] * 0.5, top[2])
        foot = (top[0], thick * 0.45, top[2] + thick * 0.1)
        mesh.tube([(add(top, (0, s["height"] * 0.15, 0)), thick * 0.7), (top, thick * 0.58), (knee, thick * 0.45),
                   (foot, thick * 0.42)], s.get("leg_colour", s["colour"]), joint, segments=12)
        mesh.ellipsoid((foot[0], thick * 0.22, foot[2] + thick * 0.12), (thick * 0.46, thick * 0.24, thick * 0.56),
                       s.get("foot_colour", s.get("leg_colour", s["colour"])), joint, rings=6, segments=10)


def build_head(mesh, body):
    s = body.traits
    r = s["head"]
    centre = add(body.neck_top, (0.0, r * 0.25, r * 0.35))
    head = body.head
    mesh.ellipsoid(centre, (r * 0.95, r * 0.85, r), s.get("head_colour", s["colour"]), head, rings=12, segments=20)
    snout_length, snout_width = s.get("snout", 0.5), s.get("snout_width", 1.0)
    snout = add(centre, (0.0, -r * 0.25, r * (0.7 + snout_length * 0.4)))
    mesh.ellipsoid(snout, (r * 0.5 * snout_width, r * 0.38 * snout_width, r * (0.3 + snout_length * 0.5)),
                   s.get("muzzle", s["colour"]), head, rings=8, segments=14)
    if s.get("snout_disc"):  # a pig's flat round snout, its two nostrils on the front
        tip = add(snout, (0.0, r * 0.02, r * (0.3 + snout_length * 0.5)))
        mesh.tube([(add(tip, (0, 0, -r * 0.2)), r * 0.3), (tip, r * 0.32)], s.get("nose", BLACK), head, segments=18)
        for side in (1, -1):
            mesh.ellipsoid(add(tip, (side * r * 0.12, 0, 0)), (r * 0.06, r * 0.1, r * 0.02), (150, 60, 80), head,
                           rings=6, segments=8)
    else:
        tip = add(snout, (0.0, r * 0.12, r * (0.28 + snout_length * 0.5)))
        mesh.ellipsoid(tip, (r * 0.16, r * 0.11, r * 0.08), s.get("nose", BLACK), head, rings=6, segments=10)
    for side in (1, -1):
        eye = add(centre, (side * r * 0.42, r * 0.22, r * 0.78))
        mesh.ellipsoid(eye, (r * 0.17, r * 0.19, r * 0.1), WHITE, head, rings=6, segments=10)
        mesh.ellipsoid(add(eye, (side * r * 0.02, 0, r * 0.07)), (r * 0.1, r * 0.12, r * 0.06), BLACK, head,
                       rings=6, segments=10)
        if "patch" in s:
            mesh.ellipsoid(add(eye, (side * r * 0.03, -r * 0.02, -r * 0.04)), (r * 0.27, r * 0.3, r * 0.12), s["patch"],
                           head, rings=6, segments=10)
    return centre, tip


def build_ears(mesh, body, centre):
    s = body.traits
    r = s["head"]
    kind = s["ears"]
    colour = s.get("ear_colour", s.get("head_colour", s["colour"]))
    for side in (1, -1):
        if kind == "pointed":
            base = add(centre, (side * r * 0.5, r * 0.6, -r * 0.05))
            mesh.tube([(base, r * 0.3), (add(base, (side * r * 0.12, r * 0.55, 0)), 0.0)], colour, body.head,
                      segments=10)
            mesh.tube([(add(base, (0, 0, r * 0.12)), r * 0.18), (add(base, (side * r * 0.1, r * 0.42, r * 0.12)), 0.0)],
                      s.get("ear_inner", PINK), body.head, segments=10)
        elif kind == "round":
            mesh.ellipsoid(add(centre, (side * r * 0.6, r * 0.7, -r * 0.1)), (r * 0.26, r * 0.26, r * 0.12), colour,
                           body.head, rings=8, segments=12)
        elif kind == "long":
            base = add(centre, (side * r * 0.3, r * 0.6, -r * 0.2))
            mesh.ellipsoid(add(base, (side * r * 0.1, r * 0.75, 0)), (r * 0.2, r * 0.8, r * 0.1), colour, body.head,
                           rings=10, segments=12)
            mesh.ellipsoid(add(base, (side * r * 0.1, r * 0.75, r * 0.05)), (r * 0.11, r * 0.62, r * 0.07), PINK,
                           body.head, rings=8, segments=10)
        elif kind == "floppy":
            mesh.ellipsoid(add(centre, (side * r * 0.85, r * 0.05, -r * 0.1)), (r * 0.16, r * 0.55, r * 0.32), colour,
                           body.head, rings=10, segments=12, orient=rotation(Z, side * 15))
        elif kind == "big":
            mesh.ellipsoid(add(centre, (side * r * 0.95, r * 0.05, -r * 0.35)), (r * 0.12, r * 0.85, r * 0.75), colour,
                           body.head, rings=12, segments=16, orient=rotation(Y, side * 25))
        elif kind == "flap":  # a pig's: pointed flaps that tip forward over the eyes
            mesh.ellipsoid(add(centre, (side * r * 0.52, r * 0.78, r * 0.05)), (r * 0.26, r * 0.4, r * 0.07), colour,
                           body.head, rings=8, segments=12, orient=compose(rotation(Z, -side * 25), rotation(X, 40)))
        elif kind == "small":
            mesh.ellipsoid(add(centre, (side * r * 0.75, r * 0.45, -r * 0.2)), (r * 0.22, r * 0.14, r * 0.3), colour,
                           body.head, rings=8, segments=12, orient=rotation(Z, side * 30))


def build_tail(mesh, body):
    s = body.traits
    kind = s["tail"]
    root = body.skeleton.joints[body.tail[0]][2]
    colour = s.get("tail_colour", s["colour"])
    size = s["length"]
    if kind in ("stub", "puff"):
        radius = size * (0.07 if kind == "stub" else 0.1)
        mesh.ellipsoid(add(root, (0, 0, -radius * 0.6)), (radius, radius, radius), colour, body.tail[0], rings=8,
                       segments=12)
        return
    shapes = {  # each a list of (offset from the root, radius) along the tail
        "up": [((0, 0.25, -0.18), 0.05), ((0, 0.55, -0.22), 0.045), ((0, 0.75, -0.1), 0.04), ((0, 0.8, 0.0), 0.0)],
        "hang": [((0, -0.05, -0.12), 0.05), ((0, -0.3, -0.2), 0.045), ((0, -0.55, -0.22), 0.04), ((0, -0.7, -0.2), 0.0)],
        "bushy": [((0, 0.02, -0.2), 0.1), ((0, 0.0, -0.45), 0.14), ((0, -0.05, -0.7), 0.1), ((0, -0.05, -0.82), 0.0)],
        "curly": [((0.05 * math.sin(a), 0.06 + 0.05 * math.cos(a), -0.04 - 0.012 * k), 0.02 if k < 11 else 0.0)
                  for k, a in ((k, k * math.pi / 3) for k in range(12))],
        "wag": [((0, 0.1, -0.1), 0.045), ((0, 0.25, -0.16), 0.04), ((0, 0.37, -0.12), 0.03), ((0, 0.42, -0.08), 0.0)],
        "thin": [((0, -0.1, -0.15), 0.025), ((0, -0.35, -0.2), 0.022), ((0, -0.55, -0.2), 0.02), ((0, -0.6, -0.2), 0.0)],
    }[kind]
    points = [(root, shapes[0][1] * 1.1)] + [(add(root, tuple(c * size for c in off)), r * size) for off, r in shapes]
    joints = body.chain("tail", body.tail[0], [points[1][0], points[2][0]]) if len(body.tail) == 1 else body.tail[1:]
    body.tail = [body.tail[0]] + joints
    chain = body.tail

    def bind(ring):
        return chain[min(ring * len(chain) // len(points), len(chain) - 1)]
    mesh.tube(points, colour, bind, segments=10)
    if "tuft" in s:
        tip = points[-2][0]
        mesh.ellipsoid(tip, (size * 0.06, size * 0.09, size * 0.06), s["tuft"], chain[-1], rings=8, segments=10)


def build_extras(mesh, body, centre, nose):
    s = body.traits
    r = s["head"]
    for extra in s.get("extras", ()):
        if extra == "whiskers":
            for side in (1, -1):
                for k in (-1, 0, 1):
                    start = add(nose, (side * r * 0.15, -r * 0.12, -r * 0.1))
                    end = add(start, (side * r * 0.95, r * 0.18 * k - r * 0.05, -r * 0.25))
                    mesh.tube([(start, r * 0.025), (end, r * 0.012)], s.get("whisker", (70, 55, 45)), body.head,
                              segments=6)
        elif extra == "mane":
            for ring, scale in ((0, 1.0), (1, 0.8)):
                for i in range(18):
                    a = 2 * math.pi * (i + 0.5 * ring) / 18
                    direction = (math.cos(a), math.sin(a), -0.35)
                    base = add(centre, (direction[0] * r * 0.7, direction[1] * r * 0.7, -r * 0.3 - ring * r * 0.2))
                    tip = add(base, (direction[0] * r * 0.75 * scale, direction[1] * r * 0.75 * scale, -r * 0.35))
                    mesh.tube([(base, r * 0.32), (tip, 0.0)], s["mane"], body.head, segments=8)
        elif extra == "neck-mane":
            top = body.neck_top
            for i in range(10):
                t = i / 9.0
                p = (0.0, body.centre[1] + s["height"] * 0.35 + (top[1] - body.centre[1]) * t * 0.9,
                     s["length"] * 0.3 + (top[2] - s["length"] * 0.3) * t - r * 0.2)
                mesh.ellipsoid(p, (r * 0.15, r * 0.42, r * 0.26), s["mane"], body.head if t > 0.5 else body.chest,
                               rings=6, segments=8)
        elif extra == "horns":
            for side in (1, -1):
                base = add(centre, (side * r * 0.45, r * 0.7, -r * 0.1))
                mesh.tube([(base, r * 0.12), (add(base, (side * r * 0.3, r * 0.25, 0)), r * 0.08),
                           (add(base, (side * r * 0.4, r * 0.5, r * 0.1)), 0.0)], (235, 225, 200), body.head, segments=8)
        elif extra == "trunk":
            start = add(centre, (0, -r * 0.1, r * 0.85))
            points = [(start, r * 0.32), (add(start, (0, -r * 0.3, r * 0.4)), r * 0.26),
                      (add(start, (0, -r * 0.8, r * 0.55)), r * 0.2), (add(start, (0, -r * 1.3, r * 0.5)), r * 0.16),
                      (add(start, (0, -r * 1.6, r * 0.6)), r * 0.14)]
            joints = body.chain("trunk", body.head, [points[1][0], points[2][0], points[3][0]])
            body.trunk = joints
            mesh.tube(points, s["colour"], lambda ring: joints[min(max(ring - 1, 0), 2)], segments=14)
            for side in (1, -1):
                base = add(centre, (side * r * 0.35, -r * 0.45, r * 0.75))
                mesh.tube([(base, r * 0.09), (add(base, (side * r * 0.1, -r * 0.3, r * 0.35)), r * 0.06),
                           (add(base, (side * r * 0.05, -r * 0.2, r * 0.6)), 0.0)], (245, 240, 225), body.head, segments=8)
        elif extra == "wool":
            cy = body.centre[1]
            for i in range(26):
                a = 2 * math.pi * i / 13
                z = (i % 13 / 12.0 - 0.5) * s["length"] * 0.8
                p = (math.cos(a) * s["width"] * 0.42, cy + math.sin(a) * s["height"] * 0.4, z + (i // 13) * 0.05)
                mesh.ellipsoid(p, (s["width"] * 0.22,) * 3, s["coat_colour"], body_binding(body), rings=6, segments=8)
            mesh.ellipsoid(add(centre, (0, r * 0.6, -r * 0.2)), (r * 0.6, r * 0.35, r * 0.55), s["coat_colour"],
                           body.head, rings=8, segments=10)
        elif extra == "udder":
            mesh.ellipsoid((0.0, body.centre[1] - s["height"] * 0.45, -s["length"] * 0.15), (0.08, 0.06, 0.08), PINK,
                           body.hips, rings=6, segments=10)
        elif extra == "chest":
            mesh.ellipsoid((0.0, body.centre[1] - s["height"] * 0.05, s["length"] * 0.38),
                           (s["width"] * 0.32, s["height"] * 0.4, s["length"] * 0.15), WHITE, body.chest, rings=8,
                           segments=12)


def clips(body):
    """walk, stand and idle for the animator and the props; teyou (a hop) and daoju (a bite)
    for the reactions."""
    legs = [j for j, _ in body.legs]
    tail = body.tail
    head = body.head
    trunk = getattr(body, "trunk", [])

    def walk(t):
        phase = 2 * math.pi * t / 0.8
        swing = 28 * math.sin(phase)
        pose = {legs[0]: (quat(X, swing), (0, 0, 0)), legs[3]: (quat(X, swing), (0, 0, 0)),
                legs[1]: (quat(X, -swing), (0, 0, 0)), legs[2]: (quat(X, -swing), (0, 0, 0)),
                body.hips: (quat(Z, 3 * math.sin(phase)), (0, 0.025 * abs(math.cos(phase)), 0)),
                head: (quat(X, 5 * math.sin(2 * phase)), (0, 0, 0))}
        for i, j in enumerate(tail):
            pose[j] = (quat(Y, 15 * math.sin(phase - i * 0.7)), (0, 0, 0))
        for i, j in enumerate(trunk):
            pose[j] = (quat(X, 10 * math.sin(phase - i * 0.6)), (0, 0, 0))
        return pose

    def stand(t):
        breath = math.sin(2 * math.pi * t / 2.0)
        pose = {body.chest: (quat(X, 1.0 * breath), (0, 0, 0))}
        for j in tail:
            pose[j] = (quat(Y, 4 * breath), (0, 0, 0))
        return pose

    def idle(t):
        phase = 2 * math.pi * t / 2.0
        pose = {head: (turns((Y, 14 * math.sin(phase)), (X, 4 * math.sin(2 * phase))), (0, 0, 0)),
                body.chest: (quat(X, 1.5 * math.sin(2 * phase)), (0, 0, 0))}
        for i, j in enumerate(tail):
            pose[j] = (turns((Y, 30 * math.sin(phase - i * 0.8)), (X, 6 * math.sin(2 * phase))), (0, 0, 0))
        for i, j in enumerate(trunk):
            pose[j] = (quat(X, -14 * (0.5 + 0.5 * math.sin(phase - i * 0.5))), (0, 0, 0))
        return pose

    def teyou(t):
        lift = math.sin(math.pi * min(t / 1.2, 1.0))
        pose = {body.hips: (quat(X, -12 * lift), (0, 0.3 * lift, 0)), head: (quat(X, -15 * lift), (0, 0, 0))}
        for j in legs:
            pose[j] = (quat(X, 20 * lift if j in legs[:2] else -20 * lift), (0, 0, 0))
        for j in tail:
            pose[j] = (quat(X, -25 * lift), (0, 0, 0))
        return pose

    def daoju(t):
        dip = math.sin(math.pi * min(t / 0.8, 1.0))
        return {head: (quat(X, 35 * dip), (0, -0.05 * dip, 0)), body.chest: (quat(X, 8 * dip), (0, 0, 0))}

    return [Clip("walk", 0.8, walk), Clip("stand", 2.0, stand), Clip("idle", 2.0, idle), Clip("teyou", 1.2, teyou),
            Clip("daoju", 0.8, daoju)]


def animal(traits):
    texture.begin(traits["coat"])
    body = Body(traits)
    mesh = Mesh()
    build_body(mesh, body)
    build_legs(mesh, body)
    centre, nose = build_head(mesh, body)
    build_ears(mesh, body, centre)
    build_tail(mesh, body)
    build_extras(mesh, body, centre, nose)
    return mesh, body.skeleton, clips(body)
