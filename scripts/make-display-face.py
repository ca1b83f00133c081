#!/usr/bin/python3
"""Builds the display face "Kelvaro" from Manrope Regular (SIL OFL 1.1, no Reserved
Font Name), as Debian's fonts-manrope package installs it. Run once when the source
face changes; the results are committed in resources/fonts/.

  scripts/make-display-face.py [/usr/share/fonts/truetype/manrope/Manrope-Regular.ttf]

Writes Kelvaro-Regular-HD.ttf (hinted: the detailed variant for high-density displays)
and Kelvaro-Regular.ttf (the same outlines without hinting), both limited to Latin-1
and a few signs that read-outs use, and renamed so that the family is "Kelvaro".
Needs python3-fonttools.
"""
import os
import sys

from fontTools import subset
from fontTools.ttLib import TTFont

source = sys.argv[1] if len(sys.argv) > 1 else "/usr/share/fonts/truetype/manrope/Manrope-Regular.ttf"
out_dir = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "resources", "fonts")

# Latin-1 plus dashes, quotes, bullet, ellipsis, euro, minus, arrows and infinity.
unicodes = list(range(0x20, 0x7F)) + list(range(0xA0, 0x100)) + [
    0x2013, 0x2014, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2026, 0x20AC, 0x2212,
    0x2190, 0x2191, 0x2192, 0x2193, 0x221E]

names = {
    1: "Kelvaro",
    2: "Regular",
    3: "Kelvaro-Regular;derived from Manrope 4.503",
    4: "Kelvaro Regular",
    6: "Kelvaro-Regular",
    16: "Kelvaro",
    17: "Regular",
}


def build(hinted, file_name):
    options = subset.Options()
    options.hinting = hinted
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.layout_features = ["*"]
    options.notdef_outline = True

    font = TTFont(source)
    subsetter = subset.Subsetter(options)
    subsetter.populate(unicodes=unicodes)
    subsetter.subset(font)

    table = font["name"]
    for record in list(table.names):
        if record.nameID in (1, 3, 4, 6, 16, 17, 21, 22, 25):
            table.removeNames(nameID=record.nameID)
    for name_id, text in names.items():
        table.setName(text, name_id, 3, 1, 0x409)
        table.setName(text, name_id, 1, 0, 0)

    description = ("Kelvaro is a modified version of Manrope Regular (copyright 2018-2020 "
                   "Mikhail Sharanda and The Manrope Project Authors), renamed and reduced "
                   "to Latin-1; licensed under the SIL Open Font License 1.1.")
    table.setName(description, 10, 3, 1, 0x409)

    font.save(os.path.join(out_dir, file_name))
    print(file_name, len(font.getGlyphOrder()), "glyphs")


build(True, "Kelvaro-Regular-HD.ttf")
build(False, "Kelvaro-Regular.ttf")
