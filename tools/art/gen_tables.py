"""Table backgrounds (felt with a faint lattice of the colour symbols) and the title background.
They cover any window: the root uses preserveAspectRatio "xMidYMid slice"."""

import math
import random

from artlib import COLOURS, COLOUR_ORDER, IVORY, fmt, symbol

W, H = 1920, 1080

TABLES = {
    "table_teal": ("#2F9483", "#134A45", "#0A2A28"),
    "table_indigo": ("#5058B4", "#262A6E", "#14163E"),
    "table_berry": ("#B24E78", "#5E1E45", "#300C24"),
}


def _cover(body, defs):
    return (f'<svg xmlns="http://www.w3.org/2000/svg" width="{W}" height="{H}" viewBox="0 0 {W} {H}" '
            f'preserveAspectRatio="xMidYMid slice">\n<defs>{defs}</defs>\n{body}\n</svg>\n')


def table(centre, mid, edge):
    marks = "".join(symbol(COLOURS[c]["symbol"], 30 + 60 * (i % 2), 30 + 60 * (i // 2), 22, "#FFFFFF")
                    for i, c in enumerate(COLOUR_ORDER))
    defs = (f'<radialGradient id="felt" cx="0.5" cy="0.48" r="0.75"><stop offset="0" stop-color="{centre}"/>'
            f'<stop offset="0.6" stop-color="{mid}"/><stop offset="1" stop-color="{edge}"/></radialGradient>'
            f'<pattern id="lattice" width="120" height="120" patternUnits="userSpaceOnUse" '
            f'patternTransform="rotate(-18)">{marks}</pattern>'
            '<radialGradient id="light" cx="0.5" cy="0.45" r="0.45"><stop offset="0" stop-color="#FFFFFF" '
            'stop-opacity="0.10"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
    body = (f'<rect width="{W}" height="{H}" fill="url(#felt)"/>'
            f'<rect width="{W}" height="{H}" fill="url(#lattice)" opacity="0.05"/>'
            f'<ellipse cx="{W / 2}" cy="{H * 0.47}" rx="{W * 0.42}" ry="{H * 0.42}" fill="url(#light)"/>'
            f'<ellipse cx="{W / 2}" cy="{H * 0.47}" rx="{W * 0.4}" ry="{H * 0.38}" fill="none" stroke="#FFFFFF" '
            f'stroke-opacity="0.07" stroke-width="6"/>')
    return _cover(body, defs)


def title_background():
    rng = random.Random(7)  # fixed: the file must not change between runs
    defs = ('<linearGradient id="sky" x1="0" y1="0" x2="0.3" y2="1"><stop offset="0" stop-color="#3C3492"/>'
            '<stop offset="1" stop-color="#1B174A"/></linearGradient>'
            '<radialGradient id="sun" cx="0.5" cy="0.4" r="0.5"><stop offset="0" stop-color="#FFD866" '
            'stop-opacity="0.35"/><stop offset="1" stop-color="#FFD866" stop-opacity="0"/></radialGradient>')
    body = f'<rect width="{W}" height="{H}" fill="url(#sky)"/>'
    body += f'<ellipse cx="{W / 2}" cy="{H * 0.42}" rx="{W * 0.45}" ry="{H * 0.6}" fill="url(#sun)"/>'
    i = 0
    for row in range(4):
        for col_i in range(8):
            x = (col_i + 0.5) * W / 8 + rng.uniform(-70, 70)
            y = (row + 0.5) * H / 4 + rng.uniform(-50, 50)
            if abs(x - W / 2) < 520 and abs(y - H * 0.45) < 300:
                continue  # keep the middle free for the logo and the menu
            col = COLOURS[COLOUR_ORDER[(i * 3 + row) % 4]]
            i += 1
            angle = rng.uniform(-35, 35)
            scale = rng.uniform(0.5, 0.85)
            body += (f'<g transform="translate({fmt(x)},{fmt(y)}) rotate({fmt(angle)}) scale({fmt(scale)})" '
                     f'opacity="0.45"><rect x="-60" y="-90" width="120" height="180" rx="14" fill="{IVORY}"/>'
                     f'<rect x="-54" y="-84" width="108" height="168" rx="10" fill="{col["base"]}"/>'
                     f'{symbol(col["symbol"], 0, 0, 70, IVORY)}</g>')
    return _cover(body, defs)


def generate():
    files = {name: table(*colours) for name, colours in TABLES.items()}
    files["title_background"] = title_background()
    return files
