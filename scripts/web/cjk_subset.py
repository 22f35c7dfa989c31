#!/usr/bin/python3
# The CJK fonts for the page, cut down to the characters the app can show: every CJK character
# (ideographs, kana, Hangul, CJK punctuation and full-width forms) found in the assets' text files
# and the app's sources. Each collection keeps its shape, so the font table's face index still
# names the simplified Chinese face; the other faces keep only a space.
#   cjk_subset.py SOURCE_ROOT OUT_DIR FONT.ttc...
import pathlib
import sys

from fontTools.subset import Options, Subsetter
from fontTools.ttLib import TTCollection

KEPT_FACE = 2  # the table's "Noto Sans CJK SC" face
CJK = [(0x2E80, 0x9FFF), (0xA960, 0xA97F), (0xAC00, 0xD7FF), (0xF900, 0xFAFF), (0xFE30, 0xFE4F), (0xFF00, 0xFFEF)]
TEXT = {'.json', '.xml', '.cpp', '.h', '.txt'}


def characters(root):
    found = set()
    for folder in ('assets/scenes', 'assets/resources', 'assets/streaming', 'src'):
        for path in (root / folder).rglob('*'):
            if path.suffix in TEXT and path.is_file():
                text = path.read_text(encoding='utf-8', errors='ignore')
                found.update(ord(c) for c in text if any(lo <= ord(c) <= hi for lo, hi in CJK))
    return found


def subset(source, target, kept):
    collection = TTCollection(str(source))
    options = Options()
    options.name_IDs = ['*']
    options.layout_features = ['*']
    options.notdef_outline = True
    for index, font in enumerate(collection.fonts):
        subsetter = Subsetter(options)
        subsetter.populate(unicodes=kept if index == KEPT_FACE else {0x20})
        subsetter.subset(font)
    collection.save(str(target))


def main():
    root, out = pathlib.Path(sys.argv[1]), pathlib.Path(sys.argv[2])
    out.mkdir(parents=True, exist_ok=True)
    kept = characters(root) | {0x20}
    for font in sys.argv[3:]:
        subset(pathlib.Path(font), out / pathlib.Path(font).name, kept)
    print(f'cjk_subset: {len(kept) - 1} characters kept', file=sys.stderr)


if __name__ == '__main__':
    main()
