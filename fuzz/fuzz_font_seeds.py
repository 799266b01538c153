#!/usr/bin/python3
# fuzz_font_seeds.py <corpus folder>: writes small faces of every kind the player opens into
# <folder>/fuzz_font_face, made here with fontTools (Debian's python3-fonttools and, for WOFF2,
# python3-brotli: run by Debian's own interpreter, which has them): TrueType outlines with hinting
# and vertical forms, CFF outlines, bitmap strikes of 1 and 8 bits, a colour-emoji face of CBDT
# bitmaps, the TrueType face as WOFF and WOFF2, a variable face (fvar, gvar, avar) and a
# collection of two faces. A few glyphs each: what fuzz_font_face renders ('A', U+6F22, U+1F600,
# U+F015, the vertical text's brackets and comma) and a space.
import array
import os
import struct
import sys
import zlib

from fontTools.designspaceLib import AxisDescriptor
from fontTools.fontBuilder import FontBuilder
from fontTools.pens.t2CharStringPen import T2CharStringPen
from fontTools.pens.ttGlyphPen import TTGlyphPen
from fontTools.ttLib import TTFont, newTable
from fontTools.ttLib.tables.DefaultTable import DefaultTable
from fontTools.ttLib.tables.TupleVariation import TupleVariation
from fontTools.ttLib.tables._g_l_y_f import Glyph
from fontTools.ttLib.ttCollection import TTCollection
from fontTools.ttLib.tables import ttProgram

UPM = 1000
ASCENT, DESCENT = 880, -120

# Glyph name -> code point; the ".vert" glyphs are reached through GSUB 'vert' only.
CHARACTERS = {
    "space": 0x20,
    "A": 0x41,
    "uni3001": 0x3001,
    "uniFF08": 0xFF08,
    "uniFF09": 0xFF09,
    "uni3008": 0x3008,
    "uni3009": 0x3009,
    "uni6F22": 0x6F22,
    "uniF015": 0xF015,
}
VERTICAL = ["uni3001.vert", "uniFF08.vert", "uniFF09.vert", "uni3008.vert", "uni3009.vert"]
GLYPHS = [".notdef"] + list(CHARACTERS) + VERTICAL

# The vertical forms: the comma alone (a substitution of one delta: format 1, its coverage a list)
# and four brackets of consecutive glyphs (a list of substitutes: format 2, its coverage a range),
# so that both kinds of single substitution and of coverage are read.
FEATURES = """
languagesystem DFLT dflt;
languagesystem hani dflt;
feature vert {
    lookup comma { sub uni3001 by uni3001.vert; } comma;
    lookup brackets {
        sub [uniFF08 uniFF09 uni3008 uni3009] by [uniFF09.vert uniFF08.vert uni3008.vert uni3009.vert];
    } brackets;
} vert;
"""


def contours(name):
    """The outline of a glyph as closed polygons (font units)."""
    if name == "space":
        return []
    if name == ".notdef":
        return [[(50, 0), (50, 700), (450, 700), (450, 0)], [(100, 50), (400, 50), (400, 650), (100, 650)]]
    if name == "A":
        return [[(20, 0), (300, 700), (380, 700), (660, 0), (560, 0), (340, 580), (120, 0)]]
    if name.startswith("uni3001"):
        return [[(100, 0), (200, 100), (260, 40), (160, -60)]]
    if name.startswith(("uniFF08", "uni3008")):
        return [[(600, -100), (400, 350), (600, 800), (640, 770), (470, 350), (640, -70)]]
    if name.startswith(("uniFF09", "uni3009")):
        return [[(360, -100), (560, 350), (360, 800), (320, 770), (490, 350), (320, -70)]]
    # A square with a hole for the others (U+6F22, U+F015).
    return [[(80, -80), (80, 800), (920, 800), (920, -80)], [(200, 40), (800, 40), (800, 680), (200, 680)]]


def draw(pen, name, cubic):
    """Draws the glyph's contours; those of more than four points begin with a curve (quadratic
    through one control point, or cubic through two), the rest are lines."""
    for points in contours(name):
        pen.moveTo(points[0])
        rest = points[1:]
        if len(points) > 4:
            controls = 2 if cubic else 1
            (pen.curveTo if cubic else pen.qCurveTo)(*rest[:controls + 1])
            rest = rest[controls + 1:]
        for point in rest:
            pen.lineTo(point)
        pen.closePath()


def truetype_glyph(name):
    pen = TTGlyphPen(None)
    draw(pen, name, cubic=False)
    glyph = pen.glyph()
    if name == "A":
        # A little hinting program of its own: rounds and moves a point, so that the interpreter runs.
        glyph.program = ttProgram.Program()
        glyph.program.fromAssembly(["PUSHB[ ]", "1 0", "MDAP[1]", "MIAP[1]"])
    return glyph


def cff_charstring(name, width):
    pen = T2CharStringPen(width, None)
    draw(pen, name, cubic=True)
    return pen.getCharString()


def advance(name):
    return {"space": 300, "A": 680, "uni3001": 1000}.get(name, 1000 if name != ".notdef" else 500)


def names(family, style):
    return {"familyName": family, "styleName": style, "uniqueFontIdentifier": f"{family}-{style}",
            "fullName": f"{family} {style}", "psName": f"{family}-{style}".replace(" ", ""), "version": "Version 1.0"}


def finish(builder, family, style, glyphs, lsb, features=True, vertical=False):
    builder.setupHorizontalMetrics({name: (advance(name), lsb(name)) for name in glyphs})
    builder.setupHorizontalHeader(ascent=ASCENT, descent=DESCENT)
    if vertical:
        builder.setupVerticalMetrics({name: (UPM, ASCENT) for name in glyphs})
        builder.setupVerticalHeader(ascent=UPM // 2, descent=-UPM // 2)
    builder.setupNameTable(names(family, style))
    builder.setupOS2(sTypoAscender=ASCENT, sTypoDescender=DESCENT, usWinAscent=ASCENT, usWinDescent=-DESCENT)
    if features:
        builder.addOpenTypeFeatures(FEATURES)
    builder.setupPost()


def truetype_face(family="Seed Glyf", style="Regular", glyphs=GLYPHS, features=True):
    builder = FontBuilder(UPM, isTTF=True)
    builder.setupGlyphOrder(glyphs)
    builder.setupCharacterMap({code: name for name, code in CHARACTERS.items() if name in glyphs})
    builder.setupGlyf({name: truetype_glyph(name) for name in glyphs})
    glyf = builder.font["glyf"]
    finish(builder, family, style, glyphs, lambda name: getattr(glyf[name], "xMin", 0), features, vertical=True)
    # A font program and a control value program, as hinted faces carry.
    builder.font["fpgm"] = newTable("fpgm")
    builder.font["fpgm"].program = ttProgram.Program()
    builder.font["fpgm"].program.fromAssembly(["PUSHB[ ]", "0", "FDEF[ ]", "POP[ ]", "ENDF[ ]"])
    builder.font["prep"] = newTable("prep")
    builder.font["prep"].program = ttProgram.Program()
    builder.font["prep"].program.fromAssembly(["PUSHB[ ]", "0", "CALL[ ]"])
    builder.font["cvt "] = newTable("cvt ")
    builder.font["cvt "].values = array.array("h", [0, 40, 80])
    builder.setupMaxp()
    builder.font["maxp"].maxFunctionDefs = 1
    builder.font["maxp"].maxStackElements = 8
    builder.font["maxp"].maxSizeOfInstructions = 8
    builder.font["maxp"].maxZones = 2
    return builder.font


def cff_face():
    builder = FontBuilder(UPM, isTTF=False)
    builder.setupGlyphOrder(GLYPHS)
    builder.setupCharacterMap({code: name for name, code in CHARACTERS.items()})
    charstrings = {name: cff_charstring(name, advance(name)) for name in GLYPHS}
    builder.setupCFF("SeedCFF-Regular", {"FullName": "Seed CFF Regular"}, charstrings,
                     {"BlueValues": [-10, 0, 700, 710], "StdHW": 80, "StdVW": 90})
    bounds = {name: charstrings[name].calcBounds(None) for name in GLYPHS}
    finish(builder, "Seed CFF", "Regular", GLYPHS, lambda name: bounds[name][0] if bounds[name] else 0)
    return builder.font


def png_rgba(width, height, pixel):
    """A PNG of RGBA pixels, pixel(x, y) -> (r, g, b, a)."""
    def chunk(kind, data):
        return struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data))
    rows = b"".join(b"\0" + b"".join(bytes(pixel(x, y)) for x in range(width)) for y in range(height))
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 6, 0, 0, 0)) +
            chunk(b"IDAT", zlib.compress(rows)) + chunk(b"IEND", b""))


def line_metrics(ascender, descender, width):
    # ascender, descender, widthMax, caret slope (1/0), caret offset, min origin SB, min advance
    # SB, max before BL, min after BL, two pads.
    return struct.pack(">bbBbbbbbbbbb", ascender, descender, width, 1, 0, 0, 0, 0, ascender, descender, 0, 0)


def strike_tables(font, strikes, version):
    """The EBLC/CBLC and EBDT/CBDT bytes of strikes: (ppem, bit depth, image format, glyphs), each
    glyph (name, width, height, bytes of its image); index subtables of format 1, small metrics."""
    locations = struct.pack(">HH", version, 0)
    data = bytearray(struct.pack(">HH", version, 0))
    records, subtables = [], []
    offset = 8 + 48 * len(strikes)
    for ppem, depth, image_format, glyphs in strikes:
        ids = [font.getGlyphID(name) for name, *_ in glyphs]
        first, last = min(ids), max(ids)
        by_id = {font.getGlyphID(name): (name, w, h, image) for name, w, h, image in glyphs}
        image_start = len(data)
        offsets = []
        for gid in range(first, last + 1):
            offsets.append(len(data) - image_start)
            if gid in by_id:
                _, w, h, image = by_id[gid]
                data += struct.pack(">BBbbB", h, w, 0, h * 4 // 5, w + 1)
                if image_format == 17:
                    data += struct.pack(">I", len(image))
                data += image
        offsets.append(len(data) - image_start)
        # One array entry, then its subtable: header, then the glyphs' offsets.
        subtable = struct.pack(">HHI", 1, image_format, image_start) + b"".join(struct.pack(">I", o) for o in offsets)
        array = struct.pack(">HHI", first, last, 8)
        block = array + subtable
        width = max(w for _, w, _, _ in glyphs)
        records.append(struct.pack(">IIII", offset, len(block), 1, 0) + line_metrics(ppem * 4 // 5, -(ppem // 5), width) +
                       line_metrics(ppem // 2, -(ppem // 2), width) + struct.pack(">HHBBBb", first, last, ppem, ppem, depth, 1))
        subtables.append(block)
        offset += len(block)
    locations += struct.pack(">I", len(strikes)) + b"".join(records) + b"".join(subtables)
    return bytes(locations), bytes(data)


def put_table(font, tag, data):
    table = DefaultTable(tag)
    table.data = data
    font[tag] = table


def bitmap_face():
    """The TrueType face with strikes: 1 bit a pixel at 24 pixels, 8 bits at 16."""
    font = truetype_face("Seed Strikes")
    def mono(w, h):
        pitch = (w + 7) // 8
        return b"".join(bytes((0xAA if y % 2 else 0x55) for _ in range(pitch)) for y in range(h))
    def grey(w, h):
        return bytes((x * 255 // max(w - 1, 1)) ^ (y * 16) & 0xFF for y in range(h) for x in range(w))
    drawn = ["A", "uni3001", "uniFF08", "uni6F22"]
    eblc, ebdt = strike_tables(font, [(24, 1, 1, [(n, 12, 18, mono(12, 18)) for n in drawn]),
                                      (16, 8, 1, [(n, 8, 12, grey(8, 12)) for n in drawn])], 2)
    put_table(font, "EBLC", eblc)
    put_table(font, "EBDT", ebdt)
    return font


def colour_emoji_face():
    """Colour bitmaps (CBDT, PNG images) of U+1F600 and 'A' at 109 and 136 pixels; no outlines."""
    glyphs = [".notdef", "space", "A", "u1F600"]
    builder = FontBuilder(2048, isTTF=True)
    builder.setupGlyphOrder(glyphs)
    builder.setupCharacterMap({0x20: "space", 0x41: "A", 0x1F600: "u1F600"})
    builder.setupGlyf({name: Glyph() for name in glyphs})
    builder.setupHorizontalMetrics({name: (2550, 0) for name in glyphs})
    builder.setupHorizontalHeader(ascent=1900, descent=-500)
    builder.setupNameTable(names("Seed Colour Emoji", "Regular"))
    builder.setupOS2(sTypoAscender=1900, sTypoDescender=-500, usWinAscent=1900, usWinDescent=500)
    builder.setupPost()
    font = builder.font
    # A disc with a soft edge: opaque, half-covered and clear pixels.
    def face(x, y):
        distance = (x - 8) ** 2 + (y - 8) ** 2
        return (255, 200, 0, 255) if distance < 40 else (128, 100, 0, 128) if distance < 56 else (0, 0, 0, 0)
    half = lambda x, y: (40, 90, 200, 128)
    strikes = [(109, 32, 17, [("u1F600", 16, 16, png_rgba(16, 16, face)), ("A", 4, 4, png_rgba(4, 4, half))]),
               (136, 32, 17, [("u1F600", 20, 18, png_rgba(20, 18, face))])]
    cblc, cbdt = strike_tables(font, strikes, 3)
    put_table(font, "CBLC", cblc)
    put_table(font, "CBDT", cbdt)
    del font["glyf"], font["loca"]  # bitmaps only, as the emoji face the player carries
    font["head"].glyphDataFormat = 0
    font["maxp"].tableVersion = 0x00005000
    return font


def variable_face():
    """Weight and width axes with named instances; the outlines move along both (gvar), and the
    weight's scale is mapped (avar)."""
    glyphs = [".notdef", "space", "A", "uni6F22"]
    builder = FontBuilder(UPM, isTTF=True)
    builder.setupGlyphOrder(glyphs)
    builder.setupCharacterMap({0x20: "space", 0x41: "A", 0x6F22: "uni6F22"})
    builder.setupGlyf({name: truetype_glyph(name) for name in glyphs})
    glyf = builder.font["glyf"]
    finish(builder, "Seed Variable", "Regular", glyphs, lambda name: getattr(glyf[name], "xMin", 0), features=False)
    weight = AxisDescriptor(tag="wght", name="Weight", minimum=100, default=400, maximum=900,
                            map=[(100, 100), (400, 380), (900, 900)])
    width = AxisDescriptor(tag="wdth", name="Width", minimum=75, default=100, maximum=125)
    builder.setupFvar([weight, width], [
        {"location": {"wght": 100, "wdth": 100}, "stylename": "Thin"},
        {"location": {"wght": 900, "wdth": 75}, "stylename": "Black Condensed", "postscriptfontname": "SeedVariable-BlackCond"},
    ])
    builder.setupAvar([weight, width])
    variations = {}
    for name in glyphs:
        count = len(glyf[name].getCoordinates(glyf)[0]) + 4  # and the four phantom points
        bolder = [(20 if i % 2 else -20, 0) for i in range(count)]
        wider = [(i * 3, 0) for i in range(count)]
        variations[name] = [TupleVariation({"wght": (0, 1.0, 1.0)}, bolder),
                            TupleVariation({"wdth": (-1.0, -1.0, 0)}, [(-x, y) for x, y in wider]),
                            TupleVariation({"wght": (0, 1.0, 1.0), "wdth": (0, 1.0, 1.0)}, wider)]
    builder.setupGvar(variations)
    return builder.font


def save(font, path, flavor=None):
    font.flavor = flavor
    font.save(path)


def main():
    if len(sys.argv) != 2:
        sys.stderr.write("usage: fuzz_font_seeds.py <corpus folder>\n")
        return 2
    folder = os.path.join(sys.argv[1], "fuzz_font_face")
    os.makedirs(folder, exist_ok=True)
    out = lambda name: os.path.join(folder, name)
    save(truetype_face(), out("truetype_glyf"))
    save(cff_face(), out("opentype_cff"))
    save(bitmap_face(), out("bitmap_strikes"))
    save(colour_emoji_face(), out("colour_emoji_cbdt"))
    # The compressed kinds FreeType reads (its build has zlib and brotli): the TrueType face again.
    save(truetype_face(), out("woff"), "woff")
    save(truetype_face(), out("woff2"), "woff2")
    save(variable_face(), out("variable_gvar"))
    collection = TTCollection()
    collection.fonts = [cff_face(), truetype_face("Seed Glyf", "Bold")]
    collection.save(out("collection"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
