"""What tells the animals apart: sizes, colours, coats, ears, tails and extras."""
from . import texture
from .animals import BLACK, PINK, WHITE

GINGER, GINGER_DARK = (236, 140, 48), (170, 84, 24)


def traits(**fields):
    fields.setdefault("coat_colour", fields["colour"])
    fields.setdefault("coat", texture.plain(fields["coat_colour"]))
    return fields


ANIMALS = {
    "cat": traits(length=0.75, height=0.34, width=0.32, legs=0.24, leg_width=0.1, head=0.2, colour=GINGER,
                coat=texture.stripes(GINGER, GINGER_DARK, 7, width=0.3), muzzle=(250, 225, 190), nose=PINK,
                ears="pointed", tail="up", snout=0.15, extras=("whiskers",), whisker=(60, 45, 40)),
    "dog": traits(length=0.85, height=0.38, width=0.34, legs=0.38, leg_width=0.12, head=0.22, colour=(160, 105, 60),
                muzzle=(235, 210, 175), ears="floppy", ear_colour=(100, 62, 35), tail="wag", snout=0.7,
                extras=("chest",)),
    "lion": traits(length=1.0, height=0.46, width=0.4, legs=0.46, leg_width=0.15, head=0.26, colour=(222, 176, 82),
                 muzzle=(240, 215, 160), ears="round", tail="thin", tuft=(140, 80, 30), snout=0.4,
                 mane=(160, 88, 30), extras=("mane", "whiskers"), whisker=(250, 240, 220)),
    "tiger": traits(length=1.0, height=0.44, width=0.38, legs=0.42, leg_width=0.14, head=0.25, colour=(240, 130, 30),
                  coat=texture.stripes((240, 130, 30), BLACK, 9, width=0.28), muzzle=WHITE, ears="round",
                  ear_colour=(60, 40, 30), tail="thin", tuft=BLACK, snout=0.35, extras=("whiskers",), whisker=WHITE),
    "panda": traits(length=0.9, height=0.55, width=0.5, legs=0.3, leg_width=0.2, head=0.3, colour=WHITE,
                  leg_colour=BLACK, ears="round", ear_colour=BLACK, patch=BLACK, tail="stub", snout=0.2, nose=BLACK),
    "rabbit": traits(length=0.55, height=0.34, width=0.3, legs=0.16, leg_width=0.1, head=0.18, colour=(200, 198, 205),
                   muzzle=WHITE, nose=PINK, ears="long", tail="puff", tail_colour=WHITE, snout=0.1, neck=0.45,
                   extras=("whiskers",), whisker=(90, 90, 95)),
    "horse": traits(length=1.1, height=0.5, width=0.4, legs=0.62, leg_width=0.14, head=0.22, colour=(130, 76, 40),
                  foot_colour=(50, 40, 35), muzzle=(110, 64, 34), nose=(75, 42, 24), ears="pointed", ear_inner=(90, 50, 28),
                  tail="hang", tail_colour=(45, 30, 22), snout=1.3, snout_width=1.35, neck=1.05, neck_reach=0.22,
                  mane=(45, 30, 22),
                  extras=("neck-mane",)),
    "cow": traits(length=1.1, height=0.52, width=0.46, legs=0.5, leg_width=0.15, head=0.25, colour=WHITE,
                coat=texture.spots(WHITE, BLACK, 12, seed=7), foot_colour=(60, 50, 45), muzzle=PINK, nose=(200, 110, 120),
                ears="small", tail="thin", tuft=BLACK, snout=0.6, extras=("horns", "udder")),
    "pig": traits(length=0.8, height=0.48, width=0.46, legs=0.18, leg_width=0.12, head=0.25, colour=(245, 165, 180),
                muzzle=(245, 165, 180), nose=(240, 120, 140), ears="flap", tail="curly", snout=0.3, snout_disc=True,
                neck=0.3),
    "sheep": traits(length=0.85, height=0.5, width=0.48, legs=0.34, leg_width=0.09, head=0.2, colour=(50, 45, 45),
                  coat_colour=(245, 242, 228), coat=texture.curls((245, 242, 228), (215, 210, 195), seed=3),
                  ears="small", tail="puff", tail_colour=(245, 242, 228), snout=0.4, extras=("wool",)),
    "elephant": traits(length=1.3, height=0.8, width=0.75, legs=0.6, leg_width=0.26, head=0.38, colour=(150, 150, 162),
                     foot_colour=(120, 120, 130), nose=(150, 150, 162), ears="big", tail="thin", tuft=(60, 60, 65),
                     snout=0.0, neck=0.35, extras=("trunk",)),
    "fox": traits(length=0.8, height=0.32, width=0.3, legs=0.3, leg_width=0.09, head=0.2, colour=(230, 110, 30),
                leg_colour=(50, 35, 30), muzzle=WHITE, ears="pointed", ear_inner=(40, 30, 28), tail="bushy",
                snout=0.9, extras=("chest",)),
    "bear": traits(length=1.0, height=0.6, width=0.55, legs=0.36, leg_width=0.2, head=0.3, colour=(110, 70, 40),
                 muzzle=(190, 150, 110), ears="round", tail="stub", snout=0.45, neck=0.4),
}
