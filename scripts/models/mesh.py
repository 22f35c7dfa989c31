"""A mesh under construction: skinned vertices from simple parts (ellipsoids, tubes, boxes), each
vertex coloured by where its texture coordinate falls in the model's texture (see texture.py)."""
import math

from . import texture


def add(a, b):
    return (a[0] + b[0], a[1] + b[1], a[2] + b[2])


def sub(a, b):
    return (a[0] - b[0], a[1] - b[1], a[2] - b[2])


def mul(a, s):
    return (a[0] * s, a[1] * s, a[2] * s)


def dot(a, b):
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]


def cross(a, b):
    return (a[1] * b[2] - a[2] * b[1], a[2] * b[0] - a[0] * b[2], a[0] * b[1] - a[1] * b[0])


def unit(a):
    length = math.sqrt(dot(a, a))
    return mul(a, 1.0 / length) if length > 1e-12 else (0.0, 1.0, 0.0)


def rotation(axis, degrees):
    """The 3x3 rotation (rows) about `axis` by `degrees`."""
    x, y, z = unit(axis)
    c, s = math.cos(math.radians(degrees)), math.sin(math.radians(degrees))
    t = 1 - c
    return ((t * x * x + c, t * x * y - s * z, t * x * z + s * y),
            (t * x * y + s * z, t * y * y + c, t * y * z - s * x),
            (t * x * z - s * y, t * y * z + s * x, t * z * z + c))


def turn(m, v):
    return (dot(m[0], v), dot(m[1], v), dot(m[2], v))


def compose(a, b):
    """The rotation that applies b, then a."""
    cols = [turn(a, (b[0][i], b[1][i], b[2][i])) for i in range(3)]
    return tuple(tuple(cols[j][i] for j in range(3)) for i in range(3))


IDENTITY = ((1, 0, 0), (0, 1, 0), (0, 0, 1))


class Mesh:
    def __init__(self):
        self.positions, self.normals, self.uvs, self.joints, self.weights = [], [], [], [], []
        self.triangles = []

    def vertex(self, position, normal, uv, binding):
        """`binding`: a joint index, or a list of (joint, weight) pairs (at most four)."""
        pairs = [(binding, 1.0)] if isinstance(binding, int) else list(binding)
        pairs = (pairs + [(0, 0.0)] * 4)[:4]
        total = sum(w for _, w in pairs)
        self.positions.append(position)
        self.normals.append(unit(normal))
        self.uvs.append(uv)
        self.joints.append(tuple(j for j, _ in pairs))
        self.weights.append(tuple(w / total for _, w in pairs))
        return len(self.positions) - 1

    def triangle(self, i, j, k):
        """Adds the triangle with its corners turned counter-clockwise seen from outside."""
        p = self.positions
        outward = add(add(self.normals[i], self.normals[j]), self.normals[k])
        if dot(cross(sub(p[j], p[i]), sub(p[k], p[i])), outward) < 0:
            j, k = k, j
        self.triangles.append((i, j, k))

    def grid(self, rows, columns, point, colour_uv, binding):
        """A (rows + 1) x (columns + 1) sheet of vertices from point(r, c) -> (position, normal,
        uv or None), joined into quads. `binding`: a joint, pairs, or a function of (r, c, position)."""
        base = len(self.positions)
        for r in range(rows + 1):
            for c in range(columns + 1):
                position, normal, uv = point(r, c)
                self.vertex(position, normal, uv or colour_uv, binding(r, c, position) if callable(binding) else binding)
        for r in range(rows):
            for c in range(columns):
                a = base + r * (columns + 1) + c
                b, d = a + 1, a + columns + 1
                self.triangle(a, b, d + 1)
                self.triangle(a, d + 1, d)

    def ellipsoid(self, centre, radii, colour, binding, rings=10, segments=16, orient=IDENTITY, coat=False):
        """Poles on the (turned) y axis; `coat` maps the model's coat pattern around it."""
        def point(r, s):
            polar, around = math.pi * r / rings, 2 * math.pi * s / segments
            unit_point = (math.sin(polar) * math.cos(around), math.cos(polar), math.sin(polar) * math.sin(around))
            local = (unit_point[0] * radii[0], unit_point[1] * radii[1], unit_point[2] * radii[2])
            normal = (unit_point[0] / radii[0], unit_point[1] / radii[1], unit_point[2] / radii[2])
            uv = texture.coat_uv(s / segments, r / rings) if coat else None
            return add(centre, turn(orient, local)), turn(orient, normal), uv
        self.grid(rings, segments, point, texture.swatch_uv(colour), binding)

    def tube(self, path, colour, binding, segments=10, caps=True):
        """Rings of radius r around the points of `path` [(point, r), ...]; a radius of 0 ends
        in a point. `binding` is a joint, or a function of the ring's index."""
        def frame(i):
            ahead = path[min(i + 1, len(path) - 1)][0]
            behind = path[max(i - 1, 0)][0]
            along = unit(sub(ahead, behind))
            reference = (0.0, 1.0, 0.0) if abs(along[1]) < 0.9 else (1.0, 0.0, 0.0)
            side = unit(cross(along, reference))
            return along, side, cross(side, along)
        frames = [frame(i) for i in range(len(path))]
        rings = len(path) - 1

        def slope(i):
            ahead, behind = path[min(i + 1, rings)], path[max(i - 1, 0)]
            run = math.sqrt(dot(sub(ahead[0], behind[0]), sub(ahead[0], behind[0])))
            return (ahead[1] - behind[1]) / run if run > 1e-9 else 0.0

        def point(r, s):
            centre, radius = path[r]
            along, side, up = frames[r]
            angle = 2 * math.pi * s / segments
            radial = add(mul(side, math.cos(angle)), mul(up, math.sin(angle)))
            # A widening tube's surface leans back: its normal tilts against the direction of travel.
            return add(centre, mul(radial, radius)), sub(radial, mul(along, slope(r))), None
        base = len(self.positions)
        self.grid(rings, segments, point, texture.swatch_uv(colour),
                  (lambda r, c, p: binding(r)) if callable(binding) else binding)
        if caps:
            for r, sign in ((0, -1.0), (rings, 1.0)):
                if path[r][1] > 0:
                    self._cap(base + r * (segments + 1), segments, path[r][0], mul(frames[r][0], sign),
                              binding(r) if callable(binding) else binding)

    def smooth(self, path, count):
        """`path` resampled to `count` points along a Catmull-Rom curve (radii too)."""
        def at(i):
            return path[min(max(i, 0), len(path) - 1)]
        out = []
        for k in range(count):
            t = k * (len(path) - 1) / (count - 1)
            i = min(int(t), len(path) - 2)
            f = t - i
            p0, p1, p2, p3 = at(i - 1), at(i), at(i + 1), at(i + 2)

            def curve(a, b, c, d):
                return 0.5 * (2 * b + (c - a) * f + (2 * a - 5 * b + 4 * c - d) * f * f + (3 * b - a - 3 * c + d) * f ** 3)
            point = tuple(curve(p0[0][j], p1[0][j], p2[0][j], p3[0][j]) for j in range(3))
            radius = max(0.0, curve(p0[1], p1[1], p2[1], p3[1])) if 0 < k < count - 1 else p1[1] if k == 0 else p2[1]
            out.append((point, radius))
        return out

    def _cap(self, first, segments, centre, normal, binding):
        uv = self.uvs[first]
        middle = self.vertex(centre, normal, uv, binding)
        rim = [self.vertex(self.positions[first + s], normal, uv, binding) for s in range(segments + 1)]
        for s in range(segments):
            self.triangle(middle, rim[s], rim[s + 1])

    def box(self, centre, size, colour, binding, steps=4, orient=IDENTITY):
        """A box of `size` whose faces are `steps` x `steps` quads each."""
        half = mul(size, 0.5)
        for axis in range(3):
            for sign in (-1.0, 1.0):
                u_axis, v_axis = (axis + 1) % 3, (axis + 2) % 3

                def point(r, c, axis=axis, sign=sign, u_axis=u_axis, v_axis=v_axis):
                    local = [0.0, 0.0, 0.0]
                    local[axis] = sign * half[axis]
                    local[u_axis] = (2.0 * c / steps - 1) * half[u_axis]
                    local[v_axis] = (2.0 * r / steps - 1) * half[v_axis]
                    normal = [0.0, 0.0, 0.0]
                    normal[axis] = sign
                    return add(centre, turn(orient, tuple(local))), turn(orient, tuple(normal)), None
                self.grid(steps, steps, point, texture.swatch_uv(colour), binding)

    def triangle_count(self):
        return len(self.triangles)
