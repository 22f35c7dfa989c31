#!/usr/bin/env python3
"""Writes the app's 3D models as binary glTF 2.0 files into assets/resources/models/ (or the
folder given), the same bytes on every run: the fourteen animals, the duck and the fruit, the
cards' props, the weather and the balloon. Python's standard library only.

    scripts/make_models.py [--out FOLDER] [--check]

--check rebuilds every model in memory and fails when a committed file differs."""
import argparse
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from models import monkey, props, weather  # noqa: E402
from models.animal_traits import ANIMALS  # noqa: E402
from models.animals import animal  # noqa: E402
from models.rig import model_bytes  # noqa: E402

MODELS = dict({name: (lambda traits=traits: animal(traits)) for name, traits in ANIMALS.items()}, **{
    "monkey": monkey.monkey,
    "duck": props.duck,
    "apple": lambda: props.single(props.apple),
    "banana": lambda: props.single(props.banana_bunch),
    "pear": lambda: props.single(props.pear),
    "carrot": lambda: props.single(props.carrot),
    "yarn": props.yarn,
    "bone": props.bone,
    "kennel": lambda: props.house((200, 150, 90), (170, 40, 40), (60, 35, 20), 0.7, 0.8, 0.45),
    "barn": lambda: props.house((180, 40, 35), (90, 60, 45), (245, 240, 230), 0.8, 0.55, 0.45, barn=True),
    "pond": props.pond,
    "plate": props.plate,
    "basket": props.basket,
    "appletree": props.tree,
    "palm": lambda: props.tree(palm=True),
    "sun": weather.sun,
    "cloud": weather.cloud,
    "snow": weather.snow,
    "rain": weather.rain,
    "balloon": weather.balloon,
})


GLOWING = {"sun", "snow"}


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    parser.add_argument("--out", default=os.path.join(root, "assets", "resources", "models"))
    parser.add_argument("--check", action="store_true", help="compare with the files in --out instead of writing")
    args = parser.parse_args()
    os.makedirs(args.out, exist_ok=True)
    different = []
    total = 0
    for name, build in MODELS.items():
        mesh, skeleton, clips = build()
        data = model_bytes(name, mesh, skeleton, clips, glows=name in GLOWING)
        total += len(data)
        path = os.path.join(args.out, name + ".glb")
        if args.check:
            with open(path, "rb") as f:
                if f.read() != data:
                    different.append(name)
            continue
        with open(path, "wb") as f:
            f.write(data)
        print("%-10s %5d triangles %3d joints %7d bytes" % (name, mesh.triangle_count(), len(skeleton.joints),
                                                            len(data)))
    print("%d models, %d bytes" % (len(MODELS), total))
    if different:
        print("differ from the generator: " + ", ".join(different), file=sys.stderr)
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
