"""Shared pieces of Ruvo's generated art: the palette, the colour symbols, our stroke lettering and
small SVG helpers. Dependency-free on purpose: python3 alone regenerates every file in assets/art."""

import math
import re

IVORY = "#FFF8EA"
INK = "#231F33"

# Each card colour has a hue and its own symbol, so no one needs to tell the hues apart.
COLOURS = {
    "r": {"name": "red", "symbol": "triangle", "base": "#E04A3F", "light": "#F37C62", "deep": "#7E1B17"},
    "g": {"name": "green", "symbol": "circle", "base": "#2E9E5B", "light": "#5BC487", "deep": "#0F5430"},
    "b": {"name": "blue", "symbol": "diamond", "base": "#2D6CD2", "light": "#62A0F0", "deep": "#142F6E"},
    "y": {"name": "yellow", "symbol": "star", "base": "#F2B227", "light": "#FFD866", "deep": "#7A4E00"},
}
COLOUR_ORDER = "rgby"


def fmt(v):
    """Short decimal text for coordinates."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s == "-0" else s


def svg_doc(width, height, body, defs="", view=None, stretch=False):
    view = view or f"0 0 {fmt(width)} {fmt(height)}"
    par = ' preserveAspectRatio="none"' if stretch else ""
    defs_block = f"<defs>{defs}</defs>\n" if defs else ""
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{fmt(width)}" height="{fmt(height)}" '
            f'viewBox="{view}"{par}>\n{defs_block}{body}\n</svg>\n')


# ---------------------------------------------------------------------------------------------------
# Colour symbols, as path data in a unit box centred on (0, 0) with a radius of about 1.

def _poly(points):
    return "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in points) + " Z"


def _star_points(outer, inner, n=5, rot=-90):
    pts = []
    for i in range(2 * n):
        r = outer if i % 2 == 0 else inner
        a = math.radians(rot + i * 180 / n)
        pts.append((r * math.cos(a), r * math.sin(a)))
    return pts


def _circle_path(r, cx=0.0, cy=0.0):
    return (f"M{fmt(cx - r)},{fmt(cy)} A{fmt(r)},{fmt(r)} 0 1,0 {fmt(cx + r)},{fmt(cy)} "
            f"A{fmt(r)},{fmt(r)} 0 1,0 {fmt(cx - r)},{fmt(cy)} Z")


SYMBOLS = {
    "triangle": _poly([(0, -0.92), (1.0, 0.8), (-1.0, 0.8)]),
    "circle": _circle_path(0.86),
    "diamond": _poly([(0, -1.0), (0.78, 0), (0, 1.0), (-0.78, 0)]),
    "star": _poly(_star_points(1.02, 0.5)),
}


def symbol(kind, cx, cy, size, fill, stroke=None, stroke_width=0.0, extra=""):
    """A colour symbol of about `size` units across centred on (cx, cy). Rounded corners come from a
    round-joined stroke in the fill colour unless another stroke is given."""
    s = size / 2.0
    sw = stroke_width / s if stroke_width else 0.18
    st = stroke or fill
    return (f'<path transform="translate({fmt(cx)},{fmt(cy)}) scale({fmt(s)})" d="{SYMBOLS[kind]}" '
            f'fill="{fill}" stroke="{st}" stroke-width="{fmt(sw)}" stroke-linejoin="round"{extra}/>')


# ---------------------------------------------------------------------------------------------------
# Stroke lettering: our own glyphs, drawn as thick round-capped strokes in a box 100 units tall.
# No font files are needed to render the art.

GLYPHS = {
    "0": (60, "M30,4 C48,4 54,24 54,50 C54,76 48,96 30,96 C12,96 6,76 6,50 C6,24 12,4 30,4 Z"),
    "1": (60, "M14,22 L34,4 V96"),
    "2": (60, "M8,27 C8,12 18,4 30,4 C44,4 52,13 52,26 C52,42 40,53 8,96 H54"),
    "3": (60, "M8,14 C14,7 21,4 30,4 C43,4 51,12 51,25 C51,38 42,47 26,47 C44,47 54,57 54,71 "
              "C54,87 43,96 29,96 C19,96 11,92 6,85"),
    "4": (60, "M42,96 V4 L4,68 H58"),
    "5": (60, "M50,4 H14 L10,45 C16,40 22,38 30,38 C45,38 54,50 54,66 C54,84 43,96 28,96 "
              "C19,96 11,92 6,86"),
    "6": (60, "M48,10 C43,6 37,4 31,4 C15,4 6,24 6,60 C6,84 16,96 30,96 C44,96 54,86 54,70 "
              "C54,55 44,44 30,44 C19,44 10,51 6,60"),
    "7": (60, "M6,4 H54 L24,96"),
    "8": (60, "M30,46 C18,46 9,38 9,25 C9,12 18,4 30,4 C42,4 51,12 51,25 C51,38 42,46 30,46 "
              "C16,46 6,56 6,71 C6,86 16,96 30,96 C44,96 54,86 54,71 C54,56 44,46 30,46 Z"),
    "+": (60, "M30,24 V76 M4,50 H56"),
    "R": (60, "M8,96 V4 H30 C45,4 53,13 53,26 C53,39 45,48 30,48 H8 M30,48 L54,96"),
    "u": (56, "M8,38 V74 C8,88 16,96 28,96 C40,96 48,88 48,74 M48,38 V96"),
    "v": (54, "M4,38 L27,96 L50,38"),
    "o": (56, "M28,38 C42,38 52,48 52,67 C52,86 42,96 28,96 C14,96 4,86 4,67 C4,48 14,38 28,38 Z"),
    "!": (22, "M11,4 V64 M11,94 V94.2"),
}


def _rotate_half_turn(d, w=60, h=100):
    """The glyph path turned by 180 degrees inside its box (so 9 is our 6 upside down)."""
    out, tokens, i, cmd = [], re.findall(r"[A-Za-z]|-?[0-9.]+", d), 0, None
    while i < len(tokens):
        t = tokens[i]
        if t[0].isalpha():
            cmd = t
            out.append(t)
            i += 1
            continue
        if cmd == "H":
            out.append(fmt(w - float(t)))
            i += 1
        elif cmd == "V":
            out.append(fmt(h - float(t)))
            i += 1
        else:
            out.append(f"{fmt(w - float(t))},{fmt(h - float(tokens[i + 1]))}")
            i += 2
    return " ".join(out)


GLYPHS["9"] = (60, _rotate_half_turn(GLYPHS["6"][1]))
UNDERLINED = {"6", "9"}  # marked so they cannot be read upside down


def text_width(text, tracking=8):
    return sum(GLYPHS[c][0] for c in text) + tracking * (len(text) - 1)


def lettering(text, cx, cy, height, colour, weight=15, halo=None, halo_weight=0, tracking=8,
              underline=True):
    """Stroke lettering centred on (cx, cy), `height` units tall. A halo is a wider stroke drawn
    first, so the text reads on any background."""
    scale = height / 100.0
    width = text_width(text, tracking)
    x0 = cx - width * scale / 2
    y0 = cy - height / 2
    paths, x = [], 0.0
    for c in text:
        adv, d = GLYPHS[c]
        if underline and c in UNDERLINED and len(text) == 1:
            d += " M14,116 H46"
        paths.append(f'<path transform="translate({fmt(x)},0)" d="{d}"/>')
        x += adv + tracking
    inner = "".join(paths)
    g = (f'<g transform="translate({fmt(x0)},{fmt(y0)}) scale({fmt(scale)})" fill="none" '
         f'stroke-linecap="round" stroke-linejoin="round">')
    out = g
    if halo:
        out += f'<g stroke="{halo}" stroke-width="{fmt(weight + halo_weight)}">{inner}</g>'
    out += f'<g stroke="{colour}" stroke-width="{fmt(weight)}">{inner}</g></g>'
    return out


def arrow_head(tip_x, tip_y, angle_deg, size, colour, weight):
    """An open arrow head (two strokes) pointing along angle_deg with its point at the tip."""
    a = math.radians(angle_deg)
    pts = []
    for side in (-1, 1):
        b = a + math.pi + side * math.radians(38)
        pts.append((tip_x + size * math.cos(b), tip_y + size * math.sin(b)))
    return (f'<path d="M{fmt(pts[0][0])},{fmt(pts[0][1])} L{fmt(tip_x)},{fmt(tip_y)} '
            f'L{fmt(pts[1][0])},{fmt(pts[1][1])}" fill="none" stroke="{colour}" '
            f'stroke-width="{fmt(weight)}" stroke-linecap="round" stroke-linejoin="round"/>')


def arrow_head_filled(tip_x, tip_y, angle_deg, size, colour, grow=0.0):
    """A solid arrow head pointing along angle_deg; `grow` widens it evenly (for halos)."""
    a = math.radians(angle_deg)
    bx, by = tip_x - size * math.cos(a), tip_y - size * math.sin(a)
    px, py = -math.sin(a), math.cos(a)
    half = size * 0.72
    pts = [(tip_x, tip_y), (bx + px * half, by + py * half), (bx - px * half, by - py * half)]
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + " Z"
    return (f'<path d="{d}" fill="{colour}" stroke="{colour}" stroke-width="{fmt(size * 0.22 + grow)}" '
            f'stroke-linejoin="round"/>')


def pinwheel(cx, cy, r, with_symbols=True, hub=True, gap=0.0):
    """Four quarter sectors in the four colours, each marked with its symbol: the wild emblem and,
    larger, the colour picker. Sectors: red top-left, green top-right, blue bottom-right, yellow
    bottom-left, that is clockwise from the top left in the colour order red, green, blue, yellow."""
    parts = []
    order = [("r", 180), ("g", 270), ("b", 0), ("y", 90)]
    for letter, start in order:
        c = COLOURS[letter]
        a0, a1 = math.radians(start), math.radians(start + 90)
        ox = gap * math.cos((a0 + a1) / 2)
        oy = gap * math.sin((a0 + a1) / 2)
        x0, y0 = cx + ox + r * math.cos(a0), cy + oy + r * math.sin(a0)
        x1, y1 = cx + ox + r * math.cos(a1), cy + oy + r * math.sin(a1)
        parts.append(f'<path d="M{fmt(cx + ox)},{fmt(cy + oy)} L{fmt(x0)},{fmt(y0)} '
                     f'A{fmt(r)},{fmt(r)} 0 0,1 {fmt(x1)},{fmt(y1)} Z" fill="{c["base"]}"/>')
        if with_symbols:
            mid = (a0 + a1) / 2
            sx, sy = cx + ox + 0.58 * r * math.cos(mid), cy + oy + 0.58 * r * math.sin(mid)
            parts.append(symbol(c["symbol"], sx, sy, 0.36 * r, IVORY))
    if hub:
        parts.append(f'<circle cx="{fmt(cx)}" cy="{fmt(cy)}" r="{fmt(0.16 * r)}" fill="{IVORY}"/>')
    return "".join(parts)
