"""Each model's texture: 128 x 64 pixels, a palette of flat colours on the left (8 x 8 swatches of
8 x 8 pixels, each part's vertices point at one swatch's centre) and a coat pattern on the right
(stripes, spots, wool...) that the body's texture coordinates wrap around it."""
import math
import random

from .glb import png_bytes

WIDTH, HEIGHT, SWATCH = 128, 64, 8


class Texture:
    def __init__(self, coat=None):
        self.colours = []
        self.coat = coat or (lambda u, v: (200, 200, 200))

    def slot(self, colour):
        colour = tuple(int(c) for c in colour)
        if colour not in self.colours:
            if len(self.colours) == 64:
                raise ValueError("a model uses more than 64 colours")
            self.colours.append(colour)
        return self.colours.index(colour)

    def png(self):
        rows = []
        for y in range(HEIGHT):
            row = bytearray()
            for x in range(WIDTH):
                if x < WIDTH // 2:
                    index = (y // SWATCH) * 8 + x // SWATCH
                    row += bytes(self.colours[index] if index < len(self.colours) else (255, 0, 255))
                else:
                    row += bytes(self.coat((x - WIDTH // 2 + 0.5) / (WIDTH // 2), (y + 0.5) / HEIGHT))
            rows.append(bytes(row))
        return png_bytes(WIDTH, HEIGHT, rows)


current = Texture()


def begin(coat=None):
    global current
    current = Texture(coat)
    return current


def swatch_uv(colour):
    index = current.slot(colour)
    return ((index % 8 + 0.5) * SWATCH / WIDTH, (index // 8 + 0.5) * SWATCH / HEIGHT)


def coat_uv(u, v):
    """u, v from 0 to 1 across the coat."""
    return (0.5 + 0.5 * min(max(u, 0.002), 0.998), min(max(v, 0.002), 0.998))


def mix(a, b, t):
    return tuple(int(round(a[i] + (b[i] - a[i]) * t)) for i in range(3))


def plain(colour):
    return lambda u, v: colour


def stripes(base, stripe, count, width=0.35, wobble=0.06):
    """Bands across the body (along v), wavy around it."""
    def coat(u, v):
        phase = v * count + wobble * count * math.sin(u * 2 * math.pi * 3)
        return stripe if (phase % 1.0) < width and 0.12 < v < 0.9 else base
    return coat


def spots(base, spot, count, seed, size=0.11):
    rng = random.Random(seed)
    centres = [(rng.random(), 0.15 + 0.7 * rng.random(), size * (0.6 + 0.8 * rng.random())) for _ in range(count)]

    def coat(u, v):
        for cu, cv, r in centres:
            du = min(abs(u - cu), 1 - abs(u - cu))
            if du * du + (v - cv) ** 2 < r * r:
                return spot
        return base
    return coat


def curls(base, shade, seed):
    rng = random.Random(seed)
    dots = [(rng.random(), rng.random()) for _ in range(90)]

    def coat(u, v):
        for cu, cv in dots:
            d = (u - cu) ** 2 + (v - cv) ** 2
            if 0.0009 < d < 0.0016:
                return shade
        return base
    return coat


def belly(base, under, edge=0.62):
    """Lighter underneath: the coat's v runs from the back (0) to the belly (1) around the body."""
    return lambda u, v: under if abs(u - 0.75) < 0.16 else base
