"""Writes binary glTF 2.0 files (.glb) and the small PNG textures inside them.

Everything here is deterministic: the same model gives the same bytes on every run (numbers are
rounded before they are packed, the JSON is written in a fixed order, zlib at a fixed level).
"""
import json
import struct
import zlib

FLOAT, UBYTE, USHORT, UINT = 5126, 5121, 5123, 5125
ARRAY_BUFFER, ELEMENT_ARRAY_BUFFER = 34962, 34963


def png_bytes(width, height, rgb_rows):
    """An 8-bit RGB PNG of `rgb_rows` (top row first, each a bytes object of width * 3)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)
    raw = b"".join(b"\x00" + row for row in rgb_rows)
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", header) + chunk(b"IDAT", zlib.compress(raw, 9)) + chunk(b"IEND", b"")


def _round(value):
    return round(value, 6) + 0.0  # + 0.0 turns -0.0 into 0.0


class GlbWriter:
    """Collects buffer views and accessors into one binary chunk beside the JSON document."""

    def __init__(self, generator):
        self.doc = {"asset": {"version": "2.0", "generator": generator,
                              "copyright": "Made by the flash cards project's model generator; "
                                           "covered by the project's own licence"}}
        self.binary = bytearray()

    def _view(self, data, target=None):
        while len(self.binary) % 4:
            self.binary.append(0)
        view = {"buffer": 0, "byteOffset": len(self.binary), "byteLength": len(data)}
        if target:
            view["target"] = target
        self.binary += data
        views = self.doc.setdefault("bufferViews", [])
        views.append(view)
        return len(views) - 1

    def accessor(self, kind, component, rows, target=None, bounds=False, normalized=False):
        """Packs `rows` (tuples of numbers, or numbers for SCALAR) and returns the accessor index."""
        width = {"SCALAR": 1, "VEC2": 2, "VEC3": 3, "VEC4": 4, "MAT4": 16}[kind]
        flat = []
        for row in rows:
            flat.extend(row if width > 1 else (row,))
        code = {FLOAT: "f", UBYTE: "B", USHORT: "H", UINT: "I"}[component]
        if component == FLOAT:
            flat = [_round(v) for v in flat]
        accessor = {"bufferView": self._view(struct.pack("<%d%s" % (len(flat), code), *flat), target),
                    "componentType": component, "count": len(rows), "type": kind}
        if normalized:
            accessor["normalized"] = True
        if bounds:
            columns = [flat[i::width] for i in range(width)]
            accessor["min"] = [min(c) for c in columns]
            accessor["max"] = [max(c) for c in columns]
        accessors = self.doc.setdefault("accessors", [])
        accessors.append(accessor)
        return len(accessors) - 1

    def image(self, png):
        index = self._view(png)
        self.doc["images"] = [{"bufferView": index, "mimeType": "image/png"}]
        self.doc["samplers"] = [{"magFilter": 9728, "minFilter": 9728, "wrapS": 33071, "wrapT": 33071}]
        self.doc["textures"] = [{"sampler": 0, "source": 0}]

    def bytes(self):
        self.doc["buffers"] = [{"byteLength": len(self.binary)}]
        text = json.dumps(self.doc, separators=(",", ":"), ensure_ascii=True).encode("ascii")
        text += b" " * (-len(text) % 4)
        binary = bytes(self.binary) + b"\x00" * (-len(self.binary) % 4)
        total = 12 + 8 + len(text) + 8 + len(binary)
        return (struct.pack("<4sII", b"glTF", 2, total) + struct.pack("<I4s", len(text), b"JSON") + text +
                struct.pack("<I4s", len(binary), b"BIN\x00") + binary)
