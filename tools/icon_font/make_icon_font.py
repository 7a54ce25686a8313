#!/usr/bin/python3
"""Makes the bundled icon fonts in assets/fonts/ from the rounded Material Symbols font.

Qt 6.4 cannot set the axes of a variable font, so the screens draw from two static
instances at weight 300, optical size 20 and grade 0: one outlined (fill 0), one filled
(fill 1), each cut down to the icons listed in app/ui/theme/icons.h.

A developer tool, not part of the build: run it after changing that list and commit the
files it writes. It needs npm and Debian's python3-fonttools and python3-brotli (for the
woff2 source):

    apt-get install python3-fonttools python3-brotli
    tools/icon_font/make_icon_font.py              # fetches the pinned npm package
    tools/icon_font/make_icon_font.py --source F   # or reads a variable woff2/ttf F

The font is Apache-2.0; its licence is copied beside the fonts.
"""

import argparse
import pathlib
import re
import shutil
import subprocess
import sys
import tempfile

from fontTools import subset
from fontTools.ttLib import TTFont
from fontTools.varLib import instancer

PACKAGE = "material-symbols@0.50.0"
SOURCE_FILE = "material-symbols-rounded.woff2"
ROOT = pathlib.Path(__file__).resolve().parents[2]
ICON_LIST = ROOT / "app/ui/theme/icons.h"
OUT_DIR = ROOT / "assets/fonts"
AXES = {"wght": 300, "opsz": 20, "GRAD": 0}
# Output file and family name per fill value; app/ui/theme/icon_font.cpp loads these.
VARIANTS = {
    0: ("material-symbols-rounded-300-20-outlined.ttf", "Material Symbols Rounded 300 20"),
    1: ("material-symbols-rounded-300-20-filled.ttf", "Material Symbols Rounded 300 20 Filled"),
}


def code_points():
    """The code points of the `Icon` enumeration, the one list of icons in use."""
    text = ICON_LIST.read_text(encoding="utf-8")
    body = re.search(r"enum class Icon\b[^{]*\{(.*?)\};", text, re.S)
    if not body:
        sys.exit(f"no `enum class Icon` in {ICON_LIST}")
    points = [int(v, 16) for v in re.findall(r"=\s*0x([0-9A-Fa-f]+)", body.group(1))]
    if not points:
        sys.exit(f"no icons listed in {ICON_LIST}")
    return sorted(set(points))


def fetch_package(work):
    subprocess.run(["npm", "pack", "--silent", PACKAGE], cwd=work, check=True,
                   stdout=subprocess.DEVNULL)
    tarball = next(pathlib.Path(work).glob("*.tgz"))
    shutil.unpack_archive(tarball, work)
    package = pathlib.Path(work) / "package"
    return package / SOURCE_FILE, package / "LICENSE"


def subset_font(font, points):
    options = subset.Options()
    options.layout_features = []  # icons are drawn by code point, not by ligature
    options.hinting = False
    options.notdef_outline = True
    options.name_IDs = ["*"]
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=points)
    subsetter.subset(font)


def rename(font, family):
    names = font["name"]
    for record in list(names.names):
        if record.nameID in (1, 2, 3, 4, 6, 16, 17):
            names.removeNames(nameID=record.nameID)
    postscript = family.replace(" ", "")
    for name_id, value in ((1, family), (2, "Regular"), (3, postscript), (4, family),
                           (6, postscript)):
        names.setName(value, name_id, 3, 1, 0x409)
        names.setName(value, name_id, 1, 0, 0)


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--source", type=pathlib.Path,
                        help="the variable rounded font; default: fetch " + PACKAGE)
    args = parser.parse_args()
    points = code_points()
    with tempfile.TemporaryDirectory() as work:
        if args.source:
            source, licence = args.source, None
        else:
            source, licence = fetch_package(work)
        OUT_DIR.mkdir(parents=True, exist_ok=True)
        for fill, (file_name, family) in VARIANTS.items():
            font = TTFont(source)
            subset_font(font, points)
            font = instancer.instantiateVariableFont(font, {**AXES, "FILL": fill})
            rename(font, family)
            font.flavor = None
            font.recalcTimestamp = False  # the source's dates: the same input gives the same file
            font.save(OUT_DIR / file_name)
            print(f"{file_name}: {len(points)} icons")
        if licence:
            shutil.copyfile(licence, OUT_DIR / "LICENSE-material-symbols.txt")


if __name__ == "__main__":
    main()
