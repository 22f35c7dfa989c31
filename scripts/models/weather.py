"""Weather and the balloon: the sun (its rays turn), a cloud, snow and rain falling as particles
within the prop's area (each joint carries a column of flakes or drops down and back to the top),
and a balloon on a string."""
import math
import random

from . import texture
from .animals import BLACK, WHITE, X, Y, Z
from .mesh import Mesh, add, rotation
from .rig import Clip, Skeleton, quat

# The area particles fall through, in the prop's own units: under the cloud, down to the card.
TOP, BOTTOM, HALF_WIDTH, HALF_DEPTH = 1.15, 0.12, 0.5, 0.35
PER_COLUMN = 3


def sun():
    texture.begin()
    k = Skeleton()
    root = k.joint("root", -1, (0.0, 1.3, 0.0))
    rays = k.joint("rays", root, (0.0, 1.3, 0.0))
    m = Mesh()
    yellow = (252, 205, 40)
    # A round face towards the viewer (+z, the models' front), its rays round it in the same plane.
    m.ellipsoid((0, 1.3, 0), (0.25, 0.25, 0.12), yellow, root, rings=20, segments=32)
    for side in (1, -1):
        m.ellipsoid((side * 0.08, 1.36, 0.105), (0.03, 0.04, 0.02), BLACK, root, rings=6, segments=10)
        m.ellipsoid((side * 0.15, 1.26, 0.09), (0.04, 0.025, 0.015), (250, 150, 90), root, rings=6, segments=10)
    smile = [((0.1 * math.cos(a), 1.3 - 0.02 - 0.07 * math.sin(a), 0.112 * math.sqrt(1 - (0.1 * math.cos(a) / 0.25) ** 2)), 0.012)
             for a in [math.pi * (0.15 + 0.7 * i / 10) for i in range(11)]]
    m.tube(smile, (200, 90, 20), root, segments=6)
    for i in range(12):
        a = 2 * math.pi * i / 12
        direction = (math.cos(a), math.sin(a), 0.0)
        base = add((0, 1.3, 0), (direction[0] * 0.3, direction[1] * 0.3, 0))
        length = 0.2 if i % 2 == 0 else 0.14
        m.tube([(base, 0.05), (add(base, (direction[0] * length, direction[1] * length, 0)), 0.0)], (255, 225, 90),
               rays, segments=10)

    def idle(t):
        return {rays: (quat(Z, -30.0 * t), (0, 0, 0)), root: (quat(Y, 0), (0, 0.02 * math.sin(math.pi * t / 3.0), 0))}
    return m, k, [Clip("idle", 12.0, idle)]


def cloud_parts(m, binding, colour, centre=(0.0, 1.3, 0.0)):
    for offset, r in (((0, 0, 0), 0.26), ((0.27, -0.05, 0.02), 0.2), ((-0.28, -0.04, -0.02), 0.21),
                      ((0.12, 0.12, 0.05), 0.2), ((-0.12, 0.1, -0.04), 0.19), ((0.45, -0.08, 0), 0.13),
                      ((-0.46, -0.07, 0), 0.14)):
        m.ellipsoid(add(centre, offset), (r, r * 0.8, r * 0.75), colour, binding, rings=12, segments=18)


def cloud():
    texture.begin()
    k = Skeleton()
    root = k.joint("root", -1, (0.0, 1.3, 0.0))
    m = Mesh()
    cloud_parts(m, root, (235, 238, 245))

    def idle(t):
        return {root: (quat(Y, 0), (0.04 * math.sin(2 * math.pi * t / 4.0), 0.01 * math.sin(2 * math.pi * t / 2.0), 0))}
    return m, k, [Clip("idle", 4.0, idle)]


def falling(name, seconds, particle, seed, columns):
    """`columns` joints, each carrying PER_COLUMN particles a third of the fall apart; each column
    falls that third in `seconds` and jumps back, so its particles look like a steady fall."""
    texture.begin()
    rng = random.Random(seed)
    k = Skeleton()
    root = k.joint("root", -1, (0.0, TOP, 0.0))
    m = Mesh()
    spacing = (TOP - BOTTOM) / PER_COLUMN
    keys = {}
    for c in range(columns):
        x, z = rng.uniform(-HALF_WIDTH, HALF_WIDTH), rng.uniform(-HALF_DEPTH, HALF_DEPTH)
        column = k.joint("%s%d" % (name, c), root, (x, TOP, z))
        for p in range(PER_COLUMN):
            particle(m, (x + rng.uniform(-0.02, 0.02), TOP - p * spacing, z), column, rng)
        phase = 0.02 + 0.96 * rng.random()
        jump = seconds * (1 - phase)
        still = (0.0, 0.0, 0.0, 1.0)
        keys[column] = [(0.0, still, (0, -spacing * phase, 0)), (jump, still, (0, -spacing, 0)),
                        (jump + 1e-4, still, (0, 0, 0)), (seconds, still, (0, -spacing * phase, 0))]
    return m, k, [Clip("idle", seconds, keys=keys)]


def star(m, at, size, points, inner, angle, depth, colour, joint):
    """A flat star facing +z (and one facing back), `points` arms of `size`, `inner` of it between them."""
    for side in (1.0, -1.0):
        normal = (0.0, 0.0, side)
        centre = m.vertex(add(at, (0, 0, depth * side)), normal, texture.swatch_uv(colour), joint)
        rim = []
        for i in range(points * 2):
            a = angle + math.pi * i / points
            r = size if i % 2 == 0 else size * inner
            rim.append(m.vertex(add(at, (r * math.cos(a), r * math.sin(a), depth * side)), normal,
                                texture.swatch_uv(colour), joint))
        for i in range(points * 2):
            m.triangle(centre, rim[i], rim[(i + 1) % (points * 2)])


def flake(m, at, joint, rng):
    """A six-armed white flake with an icy rim, so it shows against a pale wall and a white cloud."""
    size = 0.035 + 0.02 * rng.random()
    angle = rng.uniform(0, math.pi / 3)
    star(m, at, size * 1.25, 6, 0.38, angle, -0.004, (120, 170, 230), joint)
    star(m, at, size, 6, 0.3, angle, 0.0, WHITE, joint)


def drop(m, at, joint, rng):
    m.tube([(add(at, (0, 0.05, 0)), 0.0), (add(at, (0, 0.0, 0)), 0.011), (add(at, (0, -0.012, 0)), 0.0)],
           (80, 140, 235), joint, segments=6)


def snow():
    return falling("flakes", 3.0, flake, 21, columns=45)


def rain():
    return falling("drops", 0.6, drop, 22, columns=60)


def balloon():
    texture.begin()
    k = Skeleton()
    root = k.joint("root", -1, (0.0, 0.0, 0.0))
    string = [k.joint("string1", root, (0.0, -0.7, 0.0))]
    string.append(k.joint("string2", string[0], (0.0, -1.2, 0.0)))
    m = Mesh()
    red = (225, 40, 50)
    m.tube(m.smooth([((0, -0.62, 0), 0.0), ((0, -0.55, 0), 0.2), ((0, -0.3, 0), 0.48), ((0, 0.0, 0), 0.58),
                     ((0, 0.3, 0), 0.52), ((0, 0.5, 0), 0.3), ((0, 0.58, 0), 0.0)], 28), red, root, segments=40)
    m.ellipsoid((-0.22, 0.2, -0.45), (0.08, 0.12, 0.04), (250, 170, 170), root, rings=6, segments=10)
    m.tube([((0, -0.6, 0), 0.0), ((0, -0.66, 0), 0.06), ((0, -0.7, 0), 0.0)], red, root, segments=10)
    path = [((0.03 * math.sin(i), -0.7 - 0.9 * i / 12, 0), 0.01) for i in range(13)]
    m.tube(path, (240, 240, 240), lambda r: root if r < 3 else string[0] if r < 8 else string[1], segments=6)

    def idle(t):
        phase = 2 * math.pi * t / 3.0
        return {root: (quat(Z, 5 * math.sin(phase)), (0, 0.06 * math.sin(phase), 0)),
                string[0]: (quat(Z, -8 * math.sin(phase + 0.8)), (0, 0, 0)),
                string[1]: (quat(Z, -10 * math.sin(phase + 1.6)), (0, 0, 0))}
    return m, k, [Clip("idle", 3.0, idle)]
