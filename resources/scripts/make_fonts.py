#!/usr/bin/python3
"""Makes the two embedded fonts from Debian's fonts-inter (CFF outlines) as small TrueType files.

Run with Debian's python3 (python3-fonttools): /usr/bin/python3 resources/scripts/make_fonts.py
The output is committed, so the build itself needs neither Python nor the font package.
"""
import sys
from pathlib import Path

from fontTools import subset
from fontTools.pens.cu2quPen import Cu2QuPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable

SOURCE = Path("/usr/share/fonts/opentype/inter")
OUT = Path(__file__).resolve().parent.parent / "fonts"

# Printable ASCII, Latin-1 Supplement and Latin Extended-A (so that preset names such as
# "Café", "Größe" or "Łódź" draw), and the few other characters that the editor's texts use.
# Anything else draws as the missing-glyph box, and so does U+0149 (a deprecated letter that
# Inter does not have).
EXTRA = "°·…‹›∞−×±–µ"
NOT_IN_INTER = [0x149]
LATIN = [c for c in list(range(0x20, 0x7F)) + list(range(0xA0, 0x180)) if c not in NOT_IN_INTER]
CODEPOINTS = LATIN + [ord(c) for c in EXTRA if ord(c) not in LATIN]

# The editor lays text out from these; a new subset must not move any of them.
METRICS = {"unitsPerEm": 2816, "ascent": 2728, "descent": -680, "lineGap": 0}

NOTE = """\
Kestin-Inter-Regular.ttf and Kestin-Inter-Bold.ttf are a Modified Version of Inter
(Inter-Regular.otf and Inter-Bold.otf of Debian's fonts-inter), made by
resources/scripts/make_fonts.py: reduced to printable ASCII (U+0020-U+007E), Latin-1
Supplement (U+00A0-U+00FF), Latin Extended-A (U+0100-U+017F; U+0149 is not in Inter) and
° · … ‹ › ∞ − × ± – µ; layout tables and hinting removed; outlines converted from CFF to
TrueType quadratic curves; family renamed "Kestin Inter". They remain under the SIL Open
Font License 1.1 below.
"""

# Quadratic approximation tolerance in font units (2816 units per em): far below a pixel.
MAX_ERR = 1.0


def subset_font(src):
    # Keep the source's own dates, so that running the script twice gives the same bytes.
    font = TTFont(src, recalcTimestamp=False)
    options = subset.Options()
    options.layout_features = []
    options.name_IDs = [0, 1, 2, 3, 4, 5, 6]
    options.notdef_outline = True
    options.hinting = False
    options.drop_tables += ["GSUB", "GPOS", "GDEF", "STAT"]
    sub = subset.Subsetter(options)
    sub.populate(unicodes=CODEPOINTS)
    sub.subset(font)
    return font


def cff_to_glyf(font):
    order = font.getGlyphOrder()
    glyphs = font.getGlyphSet()
    glyf = newTable("glyf")
    glyf.glyphOrder = order
    glyf.glyphs = {}
    for name in order:
        pen = TTGlyphPen(glyphs)
        # CFF contours run the other way round from TrueType's.
        glyphs[name].draw(Cu2QuPen(pen, MAX_ERR, reverse_direction=True))
        glyf.glyphs[name] = pen.glyph()
    del font["CFF "]
    font["glyf"] = glyf
    font["loca"] = newTable("loca")
    font.sfntVersion = "\x00\x01\x00\x00"
    maxp = font["maxp"]
    maxp.tableVersion = 0x00010000
    for field in ("maxZones", "maxTwilightPoints", "maxStorage", "maxFunctionDefs",
                  "maxInstructionDefs", "maxStackElements", "maxSizeOfInstructions",
                  "maxComponentElements", "maxComponentDepth", "maxPoints", "maxContours",
                  "maxCompositePoints", "maxCompositeContours"):
        setattr(maxp, field, 0)
    maxp.maxZones = 1
    font["head"].glyphDataFormat = 0
    post = font["post"]
    post.formatType = 2.0
    post.extraNames = []
    post.mapping = {}
    post.glyphOrder = order


def rename(font, family, style):
    name = font["name"]
    full = f"{family} {style}"
    ps = f"{family.replace(' ', '')}-{style}"
    for rec in list(name.names):
        if rec.nameID == 1:
            rec.string = family
        elif rec.nameID == 2:
            rec.string = style
        elif rec.nameID in (3, 4):
            rec.string = full
        elif rec.nameID == 6:
            rec.string = ps


def main():
    OUT.mkdir(parents=True, exist_ok=True)
    for style in ("Regular", "Bold"):
        font = subset_font(SOURCE / f"Inter-{style}.otf")
        cff_to_glyf(font)
        rename(font, "Kestin Inter", style)
        target = OUT / f"Kestin-Inter-{style}.ttf"
        font.save(target)
        # Re-open to prove the file is a valid TrueType font with the expected cmap and metrics.
        check = TTFont(target)
        missing = [hex(c) for c in CODEPOINTS if c not in check.getBestCmap()]
        if missing:
            sys.exit(f"{target.name}: missing {missing}")
        hhea = check["hhea"]
        metrics = {"unitsPerEm": check["head"].unitsPerEm, "ascent": hhea.ascent,
                   "descent": hhea.descent, "lineGap": hhea.lineGap}
        if metrics != METRICS:
            sys.exit(f"{target.name}: metrics {metrics}, expected {METRICS}")
        print(target.name, target.stat().st_size, "bytes,", len(check.getGlyphOrder()), "glyphs")
    # The open font licence travels with the fonts, after a note on what was changed.
    source = Path("/usr/share/doc/fonts-inter/copyright").read_text(encoding="utf-8")
    (OUT / "LICENSE-Inter.txt").write_text(NOTE + "\n" + source, encoding="utf-8")


if __name__ == "__main__":
    main()
