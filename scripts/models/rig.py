"""Skeletons, clips and the whole model: one skinned, textured mesh, its joints and its clips,
written as a .glb."""
import math

from . import texture
from .glb import ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER, FLOAT, UBYTE, USHORT, UINT, GlbWriter

SAMPLES_PER_SECOND = 15


def quat(axis, degrees):
    x, y, z = axis
    length = math.sqrt(x * x + y * y + z * z)
    s = math.sin(math.radians(degrees) / 2) / length
    return (x * s, y * s, z * s, math.cos(math.radians(degrees) / 2))


def qmul(a, b):
    ax, ay, az, aw = a
    bx, by, bz, bw = b
    return (aw * bx + ax * bw + ay * bz - az * by, aw * by - ax * bz + ay * bw + az * bx,
            aw * bz + ax * by - ay * bx + az * bw, aw * bw - ax * bx - ay * by - az * bz)


def turns(*pairs):
    """The rotation of the (axis, degrees) pairs, the first applied last."""
    q = (0.0, 0.0, 0.0, 1.0)
    for axis, degrees in pairs:
        q = qmul(q, quat(axis, degrees))
    return q


class Skeleton:
    def __init__(self):
        self.joints = []  # (name, parent index or -1, rest position in the model)

    def joint(self, name, parent, position):
        self.joints.append((name, parent, position))
        return len(self.joints) - 1

    def local_rest(self, index):
        _, parent, position = self.joints[index]
        if parent < 0:
            return position
        origin = self.joints[parent][2]
        return tuple(position[i] - origin[i] for i in range(3))


class Clip:
    """`pose(t)` gives {joint: (rotation quaternion, offset from the rest position)} at t seconds;
    `keys`, when given, are a joint's own keyframes instead: {joint: [(t, rotation, offset), ...]}
    (a falling particle's jump back to the top sits between two keys close together)."""

    def __init__(self, name, length, pose=None, keys=None):
        self.name, self.length, self.pose, self.keys = name, length, pose or (lambda t: {}), keys or {}


def _times(length):
    count = max(2, int(round(length * SAMPLES_PER_SECOND)) + 1)
    return [length * i / (count - 1) for i in range(count)]


def _write_clip(writer, skeleton, clip, first_joint_node):
    times = _times(clip.length)
    poses = [clip.pose(t) for t in times]
    moved = sorted({j for pose in poses for j in pose})
    time_accessor = writer.accessor("SCALAR", FLOAT, times, bounds=True) if moved else None
    samplers, channels = [], []
    for j in moved:
        rest = skeleton.local_rest(j)
        rotations = [pose.get(j, ((0, 0, 0, 1), (0, 0, 0)))[0] for pose in poses]
        offsets = [pose.get(j, ((0, 0, 0, 1), (0, 0, 0)))[1] for pose in poses]
        translations = [tuple(rest[i] + o[i] for i in range(3)) for o in offsets]
        for path, values, kind in (("rotation", rotations, "VEC4"), ("translation", translations, "VEC3")):
            samplers.append({"input": time_accessor, "output": writer.accessor(kind, FLOAT, values),
                             "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": first_joint_node + j, "path": path}})
    for j, keys in sorted(clip.keys.items()):
        rest = skeleton.local_rest(j)
        key_times = writer.accessor("SCALAR", FLOAT, [k[0] for k in keys], bounds=True)
        rotations = [k[1] for k in keys]
        translations = [tuple(rest[i] + k[2][i] for i in range(3)) for k in keys]
        for path, values, kind in (("rotation", rotations, "VEC4"), ("translation", translations, "VEC3")):
            samplers.append({"input": key_times, "output": writer.accessor(kind, FLOAT, values),
                             "interpolation": "LINEAR"})
            channels.append({"sampler": len(samplers) - 1, "target": {"node": first_joint_node + j, "path": path}})
    return {"name": clip.name, "samplers": samplers, "channels": channels}


def model_bytes(name, mesh, skeleton, clips, glows=False):
    """`glows`: the material is unlit (the sun), drawn in its texture's colours whatever the light."""
    writer = GlbWriter("flashcards scripts/make_models.py")
    count = len(mesh.positions)
    if count > 65535:
        raise ValueError(name + ": too many vertices")
    attributes = {
        "POSITION": writer.accessor("VEC3", FLOAT, mesh.positions, ARRAY_BUFFER, bounds=True),
        "NORMAL": writer.accessor("VEC3", FLOAT, mesh.normals, ARRAY_BUFFER),
        "TEXCOORD_0": writer.accessor("VEC2", FLOAT, mesh.uvs, ARRAY_BUFFER),
        "JOINTS_0": writer.accessor("VEC4", UBYTE, mesh.joints, ARRAY_BUFFER),
        "WEIGHTS_0": writer.accessor("VEC4", FLOAT, mesh.weights, ARRAY_BUFFER),
    }
    flat = [i for tri in mesh.triangles for i in tri]
    indices = writer.accessor("SCALAR", USHORT if count < 65536 else UINT, flat, ELEMENT_ARRAY_BUFFER)
    writer.image(texture.current.png())
    doc = writer.doc
    doc["materials"] = [{"name": name, "pbrMetallicRoughness": {"baseColorTexture": {"index": 0},
                                                                "metallicFactor": 0.0, "roughnessFactor": 1.0}}]
    if glows:
        doc["materials"][0]["extensions"] = {"KHR_materials_unlit": {}}
        doc["extensionsUsed"] = ["KHR_materials_unlit"]
    doc["meshes"] = [{"name": name, "primitives": [{"attributes": attributes, "indices": indices, "material": 0}]}]
    first_joint = 2
    joint_nodes = []
    for j, (joint_name, parent, _) in enumerate(skeleton.joints):
        node = {"name": joint_name, "translation": [round(v, 6) + 0.0 for v in skeleton.local_rest(j)]}
        children = [first_joint + k for k, (_, p, _) in enumerate(skeleton.joints) if p == j]
        if children:
            node["children"] = children
        joint_nodes.append(node)
    roots = [first_joint + j for j, (_, parent, _) in enumerate(skeleton.joints) if parent < 0]
    doc["nodes"] = [{"name": name, "children": [1] + roots}, {"name": name + "-mesh", "mesh": 0, "skin": 0}] + joint_nodes
    inverse_binds = [(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -p[0], -p[1], -p[2], 1) for _, _, p in skeleton.joints]
    doc["skins"] = [{"joints": [first_joint + j for j in range(len(skeleton.joints))], "skeleton": roots[0],
                     "inverseBindMatrices": writer.accessor("MAT4", FLOAT, inverse_binds)}]
    doc["animations"] = [_write_clip(writer, skeleton, clip, first_joint) for clip in clips]
    if len(skeleton.joints) > 64:
        raise ValueError(name + ": more than 64 joints")
    doc["scenes"] = [{"nodes": [0]}]
    doc["scene"] = 0
    return writer.bytes()
