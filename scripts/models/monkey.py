"""The monkey: it stands up on short bent legs, with long arms that reach its knees, a big head
with a pale heart-shaped face, round ears at the sides and a long tail that curls at its end.
It walks upright with its arms swinging and, standing, waves one hand."""
import math

from . import texture
from .animals import BLACK, WHITE, X, Y, Z
from .mesh import Mesh, add
from .rig import Clip, Skeleton, quat, turns

FUR, DARK_FUR = (120, 72, 38), (95, 55, 28)
FACE = (238, 200, 160)
HIP_Y, CHEST_Y = 0.36, 0.62
HEAD = (0.0, 0.88, 0.04)  # the head's centre
HEAD_R = 0.175


class Rig:
    def __init__(self):
        k = Skeleton()
        self.hips = k.joint("hips", -1, (0.0, HIP_Y, 0.0))
        self.chest = k.joint("chest", self.hips, (0.0, CHEST_Y, 0.0))
        self.head = k.joint("head", self.chest, (0.0, 0.74, 0.02))
        self.arms, self.legs = [], []
        for side, label in ((1, "L"), (-1, "R")):
            shoulder, elbow = (side * 0.15, 0.66, 0.0), (side * 0.2, 0.45, 0.05)
            upper = k.joint("arm" + label, self.chest, shoulder)
            self.arms.append((side, upper, k.joint("forearm" + label, upper, elbow), shoulder, elbow))
            hip, knee = (side * 0.085, HIP_Y, 0.0), (side * 0.1, 0.2, 0.08)
            thigh = k.joint("leg" + label, self.hips, hip)
            self.legs.append((side, thigh, k.joint("shin" + label, thigh, knee), hip, knee))
        self.tail_path = tail_path()
        self.tail, last = [], self.hips
        for i in (3, 7, 11, 15):  # joints along the tail, each the child of the one before
            last = k.joint("tail%d" % (len(self.tail) + 1), last, self.tail_path[i][0])
            self.tail.append(last)
        self.skeleton = k


def tail_path():
    """From the small of the back, out behind, up in an S, and round in a curl at the end."""
    points = [((0.0, 0.34, -0.11), 0.03), ((0.0, 0.28, -0.22), 0.028), ((0.0, 0.3, -0.34), 0.026),
              ((0.0, 0.4, -0.44), 0.025), ((0.0, 0.55, -0.48), 0.024), ((0.0, 0.7, -0.46), 0.023),
              ((0.0, 0.82, -0.4), 0.022)]
    centre, radius = (0.0, 0.82, -0.48), 0.08
    for k in range(1, 13):  # one turn and a bit, tightening
        a = math.radians(90 - 30 * k)
        r = radius * (1 - k / 20.0)
        points.append(((0.0, centre[1] + r * math.sin(a), centre[2] + r * math.cos(a)), 0.022 - k * 0.0008))
    points[-1] = (points[-1][0], 0.0)
    return points


def torso(mesh, rig):
    def bind(r, c, p):
        t = min(max((p[1] - HIP_Y) / (CHEST_Y - HIP_Y), 0.0), 1.0)
        return [(rig.hips, 1 - t), (rig.chest, t)]
    mesh.ellipsoid((0.0, 0.52, 0.0), (0.16, 0.21, 0.13), FUR, bind, rings=12, segments=20)
    mesh.ellipsoid((0.0, 0.5, 0.065), (0.11, 0.15, 0.08), FACE, bind, rings=8, segments=14)
    mesh.tube([((0.0, 0.66, 0.0), 0.09), ((0.0, 0.76, 0.02), 0.08)], FUR, rig.chest, segments=14, caps=False)


def limbs(mesh, rig):
    for side, upper, lower, shoulder, elbow in rig.arms:
        wrist = (side * 0.21, 0.27, 0.09)
        mesh.tube([(add(shoulder, (0, 0.03, 0)), 0.05), (shoulder, 0.048), (elbow, 0.04), (wrist, 0.034)], FUR,
                  lambda ring, upper=upper, lower=lower: upper if ring < 2 else lower, segments=12)
        mesh.ellipsoid((side * 0.21, 0.23, 0.1), (0.042, 0.05, 0.038), FACE, lower, rings=6, segments=10)
        for finger in (-1, 0, 1):
            mesh.ellipsoid((side * 0.21 + finger * 0.02, 0.185, 0.11), (0.012, 0.02, 0.012), FACE, lower, rings=3,
                           segments=5)
    for side, thigh, shin, hip, knee in rig.legs:
        ankle = (side * 0.1, 0.05, 0.0)
        mesh.tube([(add(hip, (0, 0.04, 0)), 0.065), (hip, 0.062), (knee, 0.05), (ankle, 0.04)], FUR,
                  lambda ring, thigh=thigh, shin=shin: thigh if ring < 2 else shin, segments=12)
        mesh.ellipsoid((side * 0.105, 0.03, 0.04), (0.05, 0.03, 0.085), FACE, shin, rings=6, segments=10)


def head(mesh, rig):
    h, r = rig.head, HEAD_R
    mesh.ellipsoid(HEAD, (r * 1.05, r, r * 0.95), FUR, h, rings=16, segments=24)
    mesh.ellipsoid(add(HEAD, (0, r * 0.85, -r * 0.15)), (r * 0.35, r * 0.2, r * 0.35), DARK_FUR, h, rings=6,
                   segments=10)  # a tuft of hair on top
    # The heart-shaped face: two round lobes round the eyes over a wide muzzle.
    for side in (1, -1):
        mesh.ellipsoid(add(HEAD, (side * r * 0.36, r * 0.18, r * 0.7)), (r * 0.5, r * 0.5, r * 0.32), FACE, h,
                       rings=8, segments=12)
    muzzle = add(HEAD, (0, -r * 0.42, r * 0.78))
    mesh.ellipsoid(muzzle, (r * 0.66, r * 0.45, r * 0.45), FACE, h, rings=8, segments=14)
    for side in (1, -1):
        eye = add(HEAD, (side * r * 0.36, r * 0.2, r * 0.98))
        mesh.ellipsoid(eye, (r * 0.2, r * 0.24, r * 0.1), WHITE, h, rings=6, segments=10)
        mesh.ellipsoid(add(eye, (side * r * 0.02, -r * 0.02, r * 0.07)), (r * 0.13, r * 0.15, r * 0.06), BLACK, h,
                       rings=6, segments=10)
        mesh.ellipsoid(add(eye, (side * r * 0.05, r * 0.05, r * 0.12)), (r * 0.04, r * 0.04, r * 0.02), WHITE, h,
                       rings=4, segments=6)
        mesh.ellipsoid(add(muzzle, (side * r * 0.13, r * 0.18, r * 0.42)), (r * 0.06, r * 0.04, r * 0.03), BLACK, h,
                       rings=4, segments=6)  # nostrils
        # Round ears at the sides of the head, pale inside, facing a little forward.
        ear = add(HEAD, (side * r * 1.08, r * 0.08, -r * 0.05))
        mesh.ellipsoid(ear, (r * 0.16, r * 0.42, r * 0.42), FUR, h, rings=8, segments=12)
        mesh.ellipsoid(add(ear, (side * r * 0.08, 0, r * 0.04)), (r * 0.09, r * 0.3, r * 0.3), FACE, h, rings=6,
                       segments=10)
    smile = [(add(muzzle, (r * 0.32 * math.cos(a), -r * 0.12 - r * 0.12 * math.sin(a),
                           r * 0.4 * (0.95 - 0.25 * math.cos(a) ** 2))), r * 0.035)
             for a in [math.pi * (0.15 + 0.7 * i / 8) for i in range(9)]]
    mesh.tube(smile, (120, 50, 40), h, segments=6)


def tail(mesh, rig):
    path = mesh.smooth(rig.tail_path, 30)
    chain = [rig.hips] + rig.tail

    def bind(ring):
        return chain[min(ring * len(chain) // len(path), len(chain) - 1)]
    mesh.tube(path, FUR, bind, segments=10)


def clips(rig):
    (_, arm_l, fore_l, _, _), (_, arm_r, fore_r, _, _) = rig.arms
    (_, leg_l, shin_l, _, _), (_, leg_r, shin_r, _, _) = rig.legs

    def tail_sway(pose, phase, degrees):
        for i, j in enumerate(rig.tail):
            pose[j] = (turns((Z, degrees * math.sin(phase - i * 0.8)), (X, degrees * 0.3 * math.sin(phase - i))),
                       (0, 0, 0))

    def walk(t):
        phase = 2 * math.pi * t / 0.7
        s = math.sin(phase)
        pose = {leg_l: (quat(X, -30 * s), (0, 0, 0)), leg_r: (quat(X, 30 * s), (0, 0, 0)),
                shin_l: (quat(X, 25 * max(0.0, s)), (0, 0, 0)), shin_r: (quat(X, 25 * max(0.0, -s)), (0, 0, 0)),
                arm_l: (quat(X, 35 * s), (0, 0, 0)), arm_r: (quat(X, -35 * s), (0, 0, 0)),
                fore_l: (quat(X, -20), (0, 0, 0)), fore_r: (quat(X, -20), (0, 0, 0)),
                rig.hips: (quat(Y, 6 * s), (0, 0.025 * abs(math.cos(phase)), 0)),
                rig.head: (quat(Z, 4 * s), (0, 0, 0))}
        tail_sway(pose, phase, 12)
        return pose

    def stand(t):
        phase = 2 * math.pi * t / 2.0
        pose = {rig.chest: (quat(X, 1.5 * math.sin(phase)), (0, 0, 0)), rig.head: (quat(Z, 3 * math.sin(phase)), (0, 0, 0))}
        tail_sway(pose, phase, 6)
        return pose

    def idle(t):
        phase = 2 * math.pi * t / 2.0
        wave = math.sin(2 * phase)
        pose = {arm_r: (turns((Z, -150), (X, -10)), (0, 0, 0)), fore_r: (quat(Z, 25 * wave), (0, 0, 0)),
                rig.head: (turns((Z, 8 * math.sin(phase)), (Y, 10 * math.sin(phase))), (0, 0, 0)),
                rig.chest: (quat(Z, 3 * math.sin(phase)), (0, 0, 0))}
        tail_sway(pose, phase, 15)
        return pose

    def teyou(t):
        lift = math.sin(math.pi * min(t / 1.2, 1.0))
        pose = {rig.hips: (quat(X, 0), (0, 0.3 * lift, 0)), arm_l: (quat(Z, 160 * lift), (0, 0, 0)),
                arm_r: (quat(Z, -160 * lift), (0, 0, 0)), leg_l: (quat(X, -30 * lift), (0, 0, 0)),
                leg_r: (quat(X, -30 * lift), (0, 0, 0)), shin_l: (quat(X, 50 * lift), (0, 0, 0)),
                shin_r: (quat(X, 50 * lift), (0, 0, 0))}
        tail_sway(pose, 2 * math.pi * t / 0.6, 20 * lift)
        return pose

    def daoju(t):
        bite = math.sin(math.pi * min(t / 0.8, 1.0))
        return {arm_r: (quat(X, -55 * bite), (0, 0, 0)), fore_r: (quat(X, -75 * bite), (0, 0, 0)),
                rig.head: (quat(X, 15 * bite), (0, 0, 0))}

    return [Clip("walk", 0.7, walk), Clip("stand", 2.0, stand), Clip("idle", 2.0, idle), Clip("teyou", 1.2, teyou),
            Clip("daoju", 0.8, daoju)]


def monkey():
    texture.begin()
    rig = Rig()
    mesh = Mesh()
    torso(mesh, rig)
    limbs(mesh, rig)
    head(mesh, rig)
    tail(mesh, rig)
    return mesh, rig.skeleton, clips(rig)
