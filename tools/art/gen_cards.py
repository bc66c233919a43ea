"""Card faces for the 54 card codes and the card back. A face is an ivory-rimmed card with a field in
the card's colour, a texture and symbol that belong to that colour alone, a large emblem in the
colour's symbol shape and the value drawn on it in our stroke lettering."""

from artlib import (COLOURS, COLOUR_ORDER, INK, IVORY, arrow_head_filled, fmt, lettering, pinwheel, svg_doc,
                    symbol, text_width)

W, H = 240, 360
CX, CY = 120, 182


def _texture(letter, pid):
    """Each colour's own texture, drawn faintly over its field."""
    if letter == "r":  # diagonal bands
        return (f'<pattern id="{pid}" width="22" height="22" patternUnits="userSpaceOnUse" '
                f'patternTransform="rotate(40)"><rect width="8" height="22" fill="#FFFFFF"/></pattern>')
    if letter == "g":  # dots
        return (f'<pattern id="{pid}" width="20" height="20" patternUnits="userSpaceOnUse">'
                f'<circle cx="10" cy="10" r="3.6" fill="#FFFFFF"/></pattern>')
    if letter == "b":  # waves
        return (f'<pattern id="{pid}" width="40" height="18" patternUnits="userSpaceOnUse">'
                f'<path d="M0,9 C10,1 20,1 20,9 S30,17 40,9" fill="none" stroke="#FFFFFF" stroke-width="3.4"/>'
                f'</pattern>')
    if letter == "y":  # chevrons
        return (f'<pattern id="{pid}" width="24" height="16" patternUnits="userSpaceOnUse">'
                f'<path d="M0,12 L12,4 L24,12" fill="none" stroke="#FFFFFF" stroke-width="3.4"/></pattern>')
    # wild: the four symbols, small
    marks = "".join(symbol(COLOURS[c]["symbol"], 12 + 24 * (i % 2), 12 + 24 * (i // 2), 9, COLOURS[c]["base"])
                    for i, c in enumerate("rygb"))
    return f'<pattern id="{pid}" width="48" height="48" patternUnits="userSpaceOnUse">{marks}</pattern>'


def _frame(field_defs, field_fill, texture_id, texture_opacity):
    defs = field_defs + (
        '<linearGradient id="gloss" x1="0" y1="0" x2="0" y2="1">'
        '<stop offset="0" stop-color="#FFFFFF" stop-opacity="0.28"/>'
        '<stop offset="0.45" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>')
    body = (f'<rect x="1" y="1" width="{W - 2}" height="{H - 2}" rx="24" fill="{IVORY}" stroke="{INK}" '
            f'stroke-opacity="0.35" stroke-width="2"/>'
            f'<rect x="10" y="10" width="{W - 20}" height="{H - 20}" rx="17" fill="{field_fill}"/>'
            f'<rect x="10" y="10" width="{W - 20}" height="{H - 20}" rx="17" fill="url(#{texture_id})" '
            f'opacity="{texture_opacity}"/>'
            f'<rect x="10" y="10" width="{W - 20}" height="{H - 20}" rx="17" fill="url(#gloss)"/>')
    return defs, body


def _field_gradient(gid, top, mid, bottom):
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="0.35" y2="1">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="0.55" stop-color="{mid}"/>'
            f'<stop offset="1" stop-color="{bottom}"/></linearGradient>')


def action_icon(kind, cx, cy, size, colour, weight, halo=None, halo_weight=0):
    """Our pictures for the action values. Skip: an arrow hopping over a seat. Reverse: a U-turn."""
    s = size / 2.0
    w = weight / s
    if kind == "skip":
        line = "M-0.92,0.5 C-0.75,-0.8 0.5,-0.88 0.68,0.08"
        tip, angle = (0.76, 0.5), 79
        dot = (0.0, 0.52)
    else:
        line = "M-0.5,0.9 V-0.08 A0.5,0.5 0 0,1 0.5,-0.08 V0.3"
        tip, angle = (0.5, 0.86), 90
        dot = None

    def layer(col, wd):
        grow = wd - w
        out = (f'<path d="{line}" fill="none" stroke="{col}" stroke-width="{fmt(wd)}" stroke-linecap="round"/>'
               f'{arrow_head_filled(tip[0], tip[1], angle, 0.52, col, grow)}')
        if dot:
            out += f'<circle cx="{fmt(dot[0])}" cy="{fmt(dot[1])}" r="{fmt(0.2 + grow / 2)}" fill="{col}"/>'
        return out

    out = f'<g transform="translate({fmt(cx)},{fmt(cy)}) scale({fmt(s)})">'
    if halo:
        out += layer(halo, w + halo_weight / s)
    out += layer(colour, w) + "</g>"
    return out


def _value_text(value):
    return {"+": "+2"}.get(value, value)


def _corner(value, letter, deep):
    """Value and colour symbol in the top-left corner; the caller also draws it turned for the other."""
    kind = COLOURS[letter]["symbol"]
    if value in ("-", "@"):
        mark = action_icon("skip" if value == "-" else "reverse", 40, 46, 46, IVORY, 8, deep, 8)
    else:
        text = _value_text(value)
        height = 50 if len(text) == 1 else 40
        width = text_width(text) * height / 100
        mark = lettering(text, max(40, 20 + width / 2), 46, height, IVORY, weight=17, halo=deep, halo_weight=13)
    return mark + symbol(kind, 40, 93, 28, IVORY, stroke=deep, stroke_width=4)


def colour_face(letter, value):
    c = COLOURS[letter]
    defs, body = _frame(_field_gradient("field", c["light"], c["base"], c["base"]) + _texture(letter, "tex"),
                        "url(#field)", "tex", 0.16)
    kind = c["symbol"]
    emblem = {"triangle": 172, "circle": 182, "diamond": 204, "star": 186}[kind]
    ey = CY + (6 if kind == "triangle" else 0)
    body += symbol(kind, CX + 5, ey + 7, emblem, c["deep"], extra=' opacity="0.35"')
    body += symbol(kind, CX, ey, emblem, IVORY)
    if value in ("-", "@"):
        body += action_icon("skip" if value == "-" else "reverse", CX, CY + 8, 118, c["deep"], 20, IVORY, 14)
    else:
        text = _value_text(value)
        height = 124 if len(text) == 1 else 100
        body += lettering(text, CX, CY + 8, height, c["deep"], weight=17, halo=IVORY, halo_weight=16)
    corner = _corner(value, letter, c["deep"])
    body += corner + f'<g transform="rotate(180 {CX} {H / 2})">{corner}</g>'
    return svg_doc(W, H, body, defs)


def wild_face(plus4):
    defs, body = _frame(_field_gradient("field", "#3A3157", "#2A2440", "#1C182D") + _texture("w", "tex"),
                        "url(#field)", "tex", 0.22)
    body += f'<circle cx="{CX}" cy="{CY}" r="{98 if not plus4 else 90}" fill="{IVORY}"/>'
    if plus4:
        body += pinwheel(CX, CY, 82, with_symbols=True, hub=False)
        body += lettering("+4", CX, CY + 2, 92, IVORY, weight=18, halo=INK, halo_weight=16)
    else:
        body += pinwheel(CX, CY, 90)
    if plus4:
        corner = lettering("+4", 42, 44, 36, IVORY, weight=17, halo=INK, halo_weight=13)
        corner += f'<circle cx="38" cy="90" r="15" fill="{IVORY}"/>' + pinwheel(38, 90, 13, False, False)
    else:
        corner = f'<circle cx="38" cy="46" r="24" fill="{IVORY}"/>' + pinwheel(38, 46, 21, True, False)
    body += corner + f'<g transform="rotate(180 {CX} {H / 2})">{corner}</g>'
    return svg_doc(W, H, body, defs)


def card_back():
    from artlib import GLYPHS  # noqa: F401  (lettering below needs the R-u-v-o glyphs)
    marks = "".join(symbol(COLOURS[c]["symbol"], 15 + 30 * (i % 2), 15 + 30 * (i // 2), 11, "#FFFFFF")
                    for i, c in enumerate("rygb"))
    defs = (_field_gradient("field", "#4B3D93", "#33296B", "#221B4C") +
            f'<pattern id="tex" width="60" height="60" patternUnits="userSpaceOnUse" '
            f'patternTransform="rotate(12)">{marks}</pattern>'
            '<radialGradient id="halo" cx="0.5" cy="0.5" r="0.5">'
            '<stop offset="0" stop-color="#FFD866" stop-opacity="0.55"/>'
            '<stop offset="1" stop-color="#FFD866" stop-opacity="0"/></radialGradient>')
    defs, body = _frame(defs, "url(#field)", "tex", 0.10)
    body += f'<circle cx="{CX}" cy="{H / 2}" r="110" fill="url(#halo)"/>'
    body += (f'<circle cx="{CX}" cy="{H / 2}" r="82" fill="#221B4C" stroke="#F2C14E" stroke-width="7"/>'
             f'<circle cx="{CX}" cy="{H / 2}" r="70" fill="none" stroke="#F2C14E" stroke-width="2" '
             f'stroke-dasharray="4 7"/>')
    for (dx, dy), letter in zip(((0, -82), (82, 0), (0, 82), (-82, 0)), "rygb"):
        c = COLOURS[letter]
        body += f'<circle cx="{CX + dx}" cy="{H / 2 + dy}" r="17" fill="{c["base"]}" stroke="#F2C14E" stroke-width="4"/>'
        body += symbol(c["symbol"], CX + dx, H / 2 + dy, 16, IVORY)
    body += f'<g transform="rotate(-14 {CX} {H / 2})">'
    body += lettering("Ruvo", CX, H / 2 - 6, 50, IVORY, weight=15, halo="#120E2A", halo_weight=12, tracking=6)
    body += "</g>"
    return svg_doc(W, H, body, defs)


def card_sprite_name(letter, value):
    names = {"-": "skip", "@": "reverse", "+": "plus2"}
    return f"card_{letter}{names.get(value, value)}"


def generate():
    files = {}
    for letter in COLOUR_ORDER:
        for value in "0123456789-@+":
            files[card_sprite_name(letter, value)] = colour_face(letter, value)
    files["card_wild"] = wild_face(False)
    files["card_wild4"] = wild_face(True)
    files["card_back"] = card_back()
    return files
