"""Props, fruit, the duck, weather and the balloon: each a few parts on a small skeleton with an
idle clip (the tree's crown sways, the sun's rays turn, snow and rain fall)."""
import math
import random

from . import texture
from .animals import BLACK, WHITE, X, Y, Z
from .mesh import Mesh, add, rotation
from .rig import Clip, Skeleton, quat, turns

RED, LEAF, STALK = (205, 35, 30), (60, 160, 55), (100, 70, 35)
WOOD, DARK_WOOD = (165, 110, 60), (110, 70, 35)


def lathe(mesh, base, profile, colour, binding, segments=28, rings=None):
    """A round shape about the y axis through `base`, profile [(height, radius), ...], smoothed
    to `rings` rings when given."""
    path = [(add(base, (0, h, 0)), r) for h, r in profile]
    mesh.tube(mesh.smooth(path, rings) if rings else path, colour, binding, segments=segments)


def rooted(*children):
    k = Skeleton()
    root = k.joint("root", -1, (0.0, 0.0, 0.0))
    joints = [k.joint(name, root, position) for name, position in children]
    return k, root, joints


def bob(root, height=0.03, seconds=2.0, sway=4.0):
    def pose(t):
        phase = 2 * math.pi * t / seconds
        return {root: (turns((Y, sway * math.sin(phase)), (Z, sway * 0.5 * math.sin(2 * phase))),
                       (0, height * (0.5 + 0.5 * math.sin(phase)), 0))}
    return Clip("idle", seconds, pose)


def apple(mesh=None, at=(0.0, 0.0, 0.0), size=1.0, binding=0):
    own = mesh is None
    mesh = mesh or Mesh()
    profile = [(0.03, 0.0), (0.0, 0.07), (0.02, 0.12), (0.07, 0.145), (0.13, 0.15), (0.19, 0.14), (0.24, 0.11),
               (0.27, 0.06), (0.255, 0.0)]
    lathe(mesh, at, [(h * size, r * size) for h, r in profile], RED, binding, segments=40 if own else 14,
          rings=26 if own else None)
    top = add(at, (0, 0.25 * size, 0))
    mesh.tube([(top, 0.008 * size), (add(top, (0.01 * size, 0.06 * size, 0)), 0.006 * size)], STALK, binding,
              segments=6)
    mesh.ellipsoid(add(top, (0.035 * size, 0.05 * size, 0)), (0.04 * size, 0.008 * size, 0.018 * size), LEAF, binding,
                   rings=6, segments=10 if own else 6, orient=rotation(Z, 25))
    return mesh


def pear(mesh=None, at=(0.0, 0.0, 0.0), size=1.0, binding=0):
    own = mesh is None
    mesh = mesh or Mesh()
    profile = [(0.0, 0.0), (0.005, 0.07), (0.03, 0.12), (0.08, 0.135), (0.13, 0.115), (0.18, 0.08), (0.23, 0.06),
               (0.28, 0.05), (0.31, 0.03), (0.32, 0.0)]
    lathe(mesh, at, [(h * size, r * size) for h, r in profile], (175, 200, 70), binding, segments=40 if own else 14,
          rings=28 if own else None)
    top = add(at, (0, 0.31 * size, 0))
    mesh.tube([(top, 0.008 * size), (add(top, (-0.01 * size, 0.06 * size, 0)), 0.006 * size)], STALK, binding,
              segments=6)
    mesh.ellipsoid(add(top, (0.03 * size, 0.04 * size, 0)), (0.035 * size, 0.007 * size, 0.016 * size), LEAF,
                   binding, rings=6, segments=8, orient=rotation(Z, 30))
    return mesh


def banana_bunch(mesh=None, at=(0.0, 0.0, 0.0), size=1.0, binding=0, count=3):
    mesh = mesh or Mesh()
    for i in range(count):
        spread = (i - (count - 1) / 2) * 22
        turn_about = rotation(Y, spread)
        path = []
        for k in range(25):
            a = math.radians(-60 + 120 * k / 24)
            p = (0.0, 0.18 * (1 - math.cos(a)) * size, 0.2 * math.sin(a) * size)
            p = add(at, (sum(turn_about[0][j] * p[j] for j in range(3)), p[1], sum(turn_about[2][j] * p[j] for j in range(3))))
            r = 0.035 * size * math.sin(math.pi * (0.08 + 0.84 * k / 24)) ** 0.6
            path.append((p, r))
        mesh.tube(path, (245, 212, 55), binding, segments=18)
        for end in (path[0][0], path[-1][0]):
            mesh.ellipsoid(end, (0.01 * size,) * 3, (90, 70, 30), binding, rings=4, segments=6)
    return mesh


def carrot(mesh=None, at=(0.0, 0.0, 0.0), size=1.0, binding=0):
    mesh = mesh or Mesh()
    path = [(add(at, (0, 0, (0.4 - 0.8 * k / 40) * size)), 0.07 * size * (0.15 + 0.85 * (1 - k / 40) ** 0.7))
            for k in range(41)]
    path[-1] = (path[-1][0], 0.0)
    mesh.tube(path, (240, 125, 30), binding, segments=24)
    for i in range(5):
        a = math.radians(i * 72)
        start = add(at, (0, 0, 0.4 * size))
        mesh.tube([(start, 0.012 * size), (add(start, (math.cos(a) * 0.05 * size, math.sin(a) * 0.05 * size,
                                                     0.22 * size)), 0.0)], LEAF, binding, segments=6)
    return mesh


def duck():
    texture.begin()
    k, root, (head, wing_l, wing_r) = rooted(("head", (0, 0.2, 0.08)), ("wingL", (0.1, 0.13, 0)),
                                            ("wingR", (-0.1, 0.13, 0)))
    m = Mesh()
    yellow = (250, 210, 40)
    m.ellipsoid((0, 0.12, 0), (0.13, 0.1, 0.17), yellow, root, rings=16, segments=24)
    m.tube([((0, 0.14, -0.14), 0.05), ((0, 0.19, -0.22), 0.0)], yellow, root, segments=12)
    m.ellipsoid((0, 0.27, 0.1), (0.085, 0.085, 0.085), yellow, head, rings=14, segments=20)
    m.ellipsoid((0, 0.25, 0.19), (0.05, 0.016, 0.05), (245, 140, 20), head, rings=8, segments=12)
    for side, wing in ((1, wing_l), (-1, wing_r)):
        m.ellipsoid((side * 0.12, 0.14, -0.02), (0.025, 0.06, 0.11), (240, 190, 30), wing, rings=10, segments=12,
                    orient=rotation(X, -15))
        m.ellipsoid((side * 0.045, 0.29, 0.165), (0.016, 0.02, 0.012), BLACK, head, rings=6, segments=8)
        m.ellipsoid((side * 0.05, 0.01, 0.02), (0.035, 0.01, 0.05), (245, 140, 20), root, rings=6, segments=10)

    def idle(t):
        phase = 2 * math.pi * t / 1.6
        return {root: (quat(X, 4 * math.sin(phase)), (0, 0.015 * math.sin(phase), 0)),
                head: (quat(X, 8 * math.sin(phase + 1)), (0, 0, 0)),
                wing_l: (quat(Z, 10 + 10 * math.sin(2 * phase)), (0, 0, 0)),
                wing_r: (quat(Z, -10 - 10 * math.sin(2 * phase)), (0, 0, 0))}
    return m, k, [Clip("idle", 1.6, idle)]


def single(builder, seconds=2.0, **kwargs):
    texture.begin()
    k, root, _ = rooted()
    return builder(**kwargs), k, [bob(root, 0.02, seconds)]


def yarn():
    texture.begin(texture.stripes((200, 60, 160), (150, 30, 115), 14, width=0.25, wobble=0.2))
    k, root, _ = rooted()
    m = Mesh()
    m.ellipsoid((0, 0.25, 0), (0.25, 0.25, 0.25), (200, 60, 160), root, rings=24, segments=36, coat=True)
    path = [((0.2 * math.cos(a / 10.0), 0.02 + 0.1 * math.sin(a / 10.0) ** 2, 0.25 + 0.25 * a / 30.0), 0.012)
            for a in range(31)]
    m.tube(path, (210, 80, 175), root, segments=8)

    def idle(t):
        return {root: (quat(Z, 8 * math.sin(2 * math.pi * t / 2.0)), (0.03 * math.sin(2 * math.pi * t / 2.0), 0, 0))}
    return m, k, [Clip("idle", 2.0, idle)]


def bone():
    texture.begin()
    k, root, _ = rooted()
    m = Mesh()
    ivory = (240, 235, 215)
    m.tube([((-0.28, 0.08, 0), 0.045), ((0, 0.08, 0), 0.04), ((0.28, 0.08, 0), 0.045)], ivory, root, segments=24)
    for x in (-0.3, 0.3):
        for z in (-0.05, 0.05):
            m.ellipsoid((x, 0.08, z), (0.065, 0.065, 0.065), ivory, root, rings=16, segments=24)
    return m, k, [bob(root, 0.04, 1.5, 10)]


def house(walls, roof, door, width, depth, height, barn=False):
    texture.begin()
    k, root, (roof_joint,) = rooted(("roof", (0, height, 0)))
    m = Mesh()
    m.box((0, height / 2, 0), (width, height, depth), walls, root, steps=8)
    pitch = 35 if not barn else 28
    slope = (width / 2) / math.cos(math.radians(pitch)) + 0.04
    for side in (1, -1):
        m.box((side * width / 4, height + math.tan(math.radians(pitch)) * width / 4, 0), (slope, 0.04, depth + 0.1), roof,
              roof_joint, steps=8, orient=rotation(Z, -side * pitch))
    gable = math.tan(math.radians(pitch)) * width / 2
    for z in (-depth / 2, depth / 2):  # the triangle of wall under the roof, as a flattened cone
        m.tube([((0, height, z), width * 0.36), ((0, height + gable * 0.95, z), 0.0)], walls, root, segments=3)
    m.box((0, height * 0.33, depth / 2 + 0.005), (width * 0.38, height * 0.62, 0.02), door, root, steps=4)
    if barn:
        for a in (40, -40):
            m.box((0, height * 0.33, depth / 2 + 0.02), (width * 0.5, 0.025, 0.01), WHITE, root, steps=2,
                  orient=rotation(Z, a))
        m.box((0, height * 0.85, depth / 2 + 0.005), (width * 0.2, width * 0.2, 0.02), (250, 240, 200), root, steps=2)
    else:
        m.box((0, height * 0.75, depth / 2 + 0.015), (width * 0.3, 0.06, 0.02), (240, 230, 200), root, steps=2)

    def idle(t):
        return {roof_joint: (quat(X, 1.5 * math.sin(2 * math.pi * t / 2.0)), (0, 0.005 * math.sin(2 * math.pi * t), 0))}
    return m, k, [Clip("idle", 2.0, idle)]


def pond():
    texture.begin()
    k, root, pads = rooted(("pad1", (0.15, 0.03, 0.1)), ("pad2", (-0.18, 0.03, -0.05)))
    m = Mesh()
    m.ellipsoid((0, 0.0, 0), (0.4, 0.03, 0.35), (50, 120, 215), root, rings=12, segments=40)
    rng = random.Random(11)
    for i in range(22):
        a = 2 * math.pi * i / 22
        m.ellipsoid((math.cos(a) * 0.42, 0.015, math.sin(a) * 0.37), (0.045, 0.03, 0.04),
                    (140 + rng.randint(0, 40),) * 3, root, rings=6, segments=8)
    for pad in pads:
        p = k.joints[pad][2]
        m.ellipsoid(p, (0.07, 0.008, 0.07), LEAF, pad, rings=4, segments=16)
    for i in range(5):
        base = (-0.3 + 0.04 * i, 0.0, 0.2 + 0.02 * (i % 2))
        m.tube([(base, 0.008), (add(base, (0.02 * (i - 2), 0.25 + 0.03 * i, 0)), 0.0)], (70, 130, 50), root, segments=5)

    def idle(t):
        phase = 2 * math.pi * t / 2.0
        return {pads[0]: (quat(Y, 10 * math.sin(phase)), (0, 0.006 * math.sin(phase), 0)),
                pads[1]: (quat(Y, -10 * math.sin(phase)), (0, 0.006 * math.cos(phase), 0))}
    return m, k, [Clip("idle", 2.0, idle)]


def plate():
    """A white plate seen a little from above: a flat top that faces up, a blue band round its
    rim, a pear and a slice on it."""
    texture.begin()
    k, root, (fruit,) = rooted(("pear", (0, 0.03, 0)))
    m = Mesh()
    m.ellipsoid((0, 0.02, 0), (0.3, 0.022, 0.3), (245, 245, 250), root, rings=12, segments=64)
    rim = [((0.285 * math.cos(a), 0.034, 0.285 * math.sin(a)), 0.014) for a in
           [2 * math.pi * i / 64 for i in range(65)]]
    m.tube(rim, (70, 110, 200), root, segments=8, caps=False)
    pear(m, (0, 0.03, 0), 0.8, fruit)
    m.ellipsoid((0.16, 0.045, 0.1), (0.05, 0.02, 0.03), (240, 235, 200), root, rings=8, segments=12)
    return m, k, [bob(fruit, 0.02, 2.0, 8)]


def basket():
    texture.begin(texture.stripes((190, 140, 70), (150, 100, 45), 10, width=0.4, wobble=0.0))
    k, root, (handle,) = rooted(("handle", (0, 0.3, 0)))
    m = Mesh()
    m.ellipsoid((0, 0.2, 0), (0.35, 0.2, 0.25), (190, 140, 70), root, rings=12, segments=32, coat=True,
                orient=rotation(X, 180))
    arc = [((0.3 * math.cos(math.pi * i / 16), 0.22 + 0.3 * math.sin(math.pi * i / 16), 0), 0.018) for i in range(17)]
    m.tube(arc, (160, 110, 50), handle, segments=8)
    apple(m, (0.1, 0.28, 0.02), 0.8, root)
    pear(m, (-0.12, 0.26, 0.0), 0.7, root)
    banana_bunch(m, (0.0, 0.33, -0.05), 0.6, root, count=2)

    def idle(t):
        return {handle: (quat(X, 6 * math.sin(2 * math.pi * t / 2.0)), (0, 0, 0))}
    return m, k, [Clip("idle", 2.0, idle)]


def tree(palm=False):
    texture.begin()
    k, root, (crown,) = rooted(("crown", (0, 0.85 if not palm else 1.0, 0)))
    m = Mesh()
    if palm:
        trunk = [((0.08 * math.sin(i / 8.0 * 1.5), 1.0 * i / 8, 0), 0.05 - 0.015 * i / 8) for i in range(9)]
        m.tube(trunk, (150, 110, 60), lambda r: [(root, 1 - r / 8.0), (crown, r / 8.0)], segments=14)
        top = trunk[-1][0]
        for i in range(8):
            a = 2 * math.pi * i / 8
            frond = [(add(top, (math.cos(a) * 0.45 * s, 0.12 * math.sin(math.pi * s) - 0.2 * s * s, math.sin(a) * 0.45 * s)),
                      0.06 * math.sin(math.pi * min(s + 0.1, 1.0))) for s in [j / 10.0 for j in range(11)]]
            m.tube(frond, (60 + 10 * (i % 2), 160, 60), crown, segments=6)
        banana_bunch(m, add(top, (0.06, -0.3, 0.06)), 0.8, crown, count=3)
        for i in range(3):
            a = 2 * math.pi * i / 3 + 0.5
            m.ellipsoid(add(top, (math.cos(a) * 0.06, -0.05, math.sin(a) * 0.06)), (0.04,) * 3, (110, 75, 40), crown,
                        rings=8, segments=10)
    else:
        m.tube([((0, 0, 0), 0.08), ((0, 0.45, 0), 0.065), ((0.02, 0.75, 0), 0.05)], (110, 70, 35), root, segments=16)
        rng = random.Random(5)
        blobs = [((0, 0.95, 0), 0.36), ((0.22, 0.85, 0.05), 0.24), ((-0.22, 0.86, -0.03), 0.25),
                 ((0.05, 1.12, 0.06), 0.24), ((0, 0.88, 0.22), 0.22), ((0, 0.88, -0.22), 0.22)]
        for centre, r in blobs:
            m.ellipsoid(centre, (r, r * 0.9, r), (50 + rng.randint(0, 25), 145 + rng.randint(0, 25), 55), crown,
                        rings=10, segments=16)
        for i in range(9):
            a = 2 * math.pi * i / 9
            m.ellipsoid((math.cos(a) * 0.36, 0.8 + 0.18 * math.sin(a * 3), math.sin(a) * 0.36), (0.075,) * 3, RED,
                        crown, rings=8, segments=10)

    def idle(t):
        phase = 2 * math.pi * t / 2.5
        return {crown: (turns((Z, 4 * math.sin(phase)), (X, 2 * math.sin(2 * phase))), (0, 0, 0))}
    return m, k, [Clip("idle", 2.5, idle)]
