"""Table and menu pieces: buttons (normal and pressed), the shout and pass buttons, the colour picker,
direction indicators, deck glow, turn indicator, timer ring, avatar frame, pass badge, pile pieces,
panels, toggles and the Ruvo wordmark. White pieces are meant to be tinted by the renderer."""

import math

from artlib import (COLOURS, COLOUR_ORDER, INK, IVORY, arrow_head_filled, fmt, lettering, pinwheel,
                    svg_doc, symbol)

BUTTON_STYLES = {
    # name: (top, bottom, lip)
    "primary": ("#3CC58A", "#1E9A67", "#137048"),
    "secondary": ("#6C63D9", "#4A41B5", "#332C86"),
    "danger": ("#F0705E", "#D2463A", "#9B2A22"),
    "neutral": ("#F4EFE4", "#DCD3C2", "#AFA38D"),
    "pass": ("#FFC94D", "#F0A524", "#B87612"),
}


def _grad(gid, top, bottom, vertical=True):
    x2, y2 = ("0", "1") if vertical else ("1", "0")
    return (f'<linearGradient id="{gid}" x1="0" y1="0" x2="{x2}" y2="{y2}">'
            f'<stop offset="0" stop-color="{top}"/><stop offset="1" stop-color="{bottom}"/></linearGradient>')


def button(style, pressed, w=240, h=84, r=26):
    """A raised pill: the face sits on a darker lip that disappears when pressed."""
    top, bottom, lip = BUTTON_STYLES[style]
    face_y = 8 if pressed else 2
    face_h = h - 12
    if pressed:
        top, bottom = bottom, _mix(bottom, "#000000", 0.12)
    defs = _grad("face", top, bottom) + (
        '<linearGradient id="shine" x1="0" y1="0" x2="0" y2="1"><stop offset="0" stop-color="#FFFFFF" '
        'stop-opacity="0.45"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></linearGradient>')
    body = (f'<rect x="2" y="10" width="{w - 4}" height="{face_h}" rx="{r}" fill="{lip}"/>'
            f'<rect x="2" y="{face_y}" width="{w - 4}" height="{face_h}" rx="{r}" fill="url(#face)" '
            f'stroke="{lip}" stroke-width="2"/>'
            f'<rect x="14" y="{face_y + 5}" width="{w - 28}" height="{fmt(face_h * 0.38)}" rx="{fmt(r * 0.6)}" '
            f'fill="url(#shine)" opacity="{0.5 if pressed else 1}"/>')
    return svg_doc(w, h, body, defs, stretch=True)


def _mix(a, b, t):
    ca = [int(a[i:i + 2], 16) for i in (1, 3, 5)]
    cb = [int(b[i:i + 2], 16) for i in (1, 3, 5)]
    return "#%02X%02X%02X" % tuple(int(x + (y - x) * t) for x, y in zip(ca, cb))


def round_button(pressed, size=112):
    top, bottom, lip = BUTTON_STYLES["secondary"]
    if pressed:
        top, bottom = bottom, _mix(bottom, "#000000", 0.15)
    c = size / 2
    off = 2 if pressed else 0
    body = (f'<circle cx="{c}" cy="{c + 4}" r="{c - 4}" fill="{lip}"/>'
            f'<circle cx="{c}" cy="{c - 2 + off + (4 if pressed else 0)}" r="{c - 6}" fill="url(#face)" stroke="{lip}" stroke-width="2"/>'
            f'<ellipse cx="{c}" cy="{c * 0.62 + off}" rx="{c * 0.56}" ry="{c * 0.3}" fill="#FFFFFF" '
            f'opacity="{0.14 if pressed else 0.24}"/>')
    return svg_doc(size, size, body, _grad("face", top, bottom))


def shout_button(pressed):
    """The Ruvo! button: a sunburst badge with the wordmark."""
    s, c = 220, 110
    rays = []
    for i in range(16):
        a0 = math.radians(i * 22.5 - 5)
        a1 = math.radians(i * 22.5 + 5)
        rays.append(f'M{c},{c} L{fmt(c + 108 * math.cos(a0))},{fmt(c + 108 * math.sin(a0))} '
                    f'L{fmt(c + 108 * math.cos(a1))},{fmt(c + 108 * math.sin(a1))} Z')
    top, bottom = ("#FF9F43", "#E8542F") if not pressed else ("#E8542F", "#C23E22")
    defs = (_grad("face", top, bottom) +
            '<radialGradient id="burst" cx="0.5" cy="0.5" r="0.5"><stop offset="0.5" stop-color="#FFE08A" '
            'stop-opacity="0.9"/><stop offset="1" stop-color="#FFE08A" stop-opacity="0"/></radialGradient>')
    dy = 4 if pressed else 0
    body = (f'<path d="{" ".join(rays)}" fill="url(#burst)" opacity="{0.6 if pressed else 1}"/>'
            f'<circle cx="{c}" cy="{c + 6}" r="78" fill="#9C2F18"/>'
            f'<circle cx="{c}" cy="{c + dy}" r="78" fill="url(#face)" stroke="{IVORY}" stroke-width="6"/>'
            f'<ellipse cx="{c}" cy="{c - 38 + dy}" rx="52" ry="22" fill="#FFFFFF" opacity="0.22"/>')
    body += lettering("Ruvo!", c, c + 2 + dy, 44, IVORY, weight=15, halo="#7A220F", halo_weight=12, tracking=5)
    for i, letter in enumerate(COLOUR_ORDER):
        a = math.radians(-90 + i * 90 + 45)
        body += symbol(COLOURS[letter]["symbol"], c + 64 * math.cos(a), c + dy + 64 * math.sin(a) + 2, 13, IVORY)
    return svg_doc(s, s, body, defs)


def colour_picker(only=None):
    """Four sectors with a gap, each with its colour's symbol; `only` draws one sector alone in the
    same frame so a highlight or a hit mask lines up with the whole wheel."""
    s, c, r = 400, 200, 186
    body = ""
    if only is None:
        body += f'<circle cx="{c}" cy="{c + 5}" r="{r + 8}" fill="#000000" opacity="0.25"/>'
        body += f'<circle cx="{c}" cy="{c}" r="{r + 8}" fill="{IVORY}"/>'
    order = {"r": 180, "g": 270, "b": 0, "y": 90}
    for letter in COLOUR_ORDER:
        if only and letter != only:
            continue
        col = COLOURS[letter]
        start = order[letter]
        a0, a1 = math.radians(start), math.radians(start + 90)
        mid = (a0 + a1) / 2
        gap = 9
        ox, oy = gap * math.cos(mid), gap * math.sin(mid)
        inner = 44
        p0 = (c + ox + r * math.cos(a0), c + oy + r * math.sin(a0))
        p1 = (c + ox + r * math.cos(a1), c + oy + r * math.sin(a1))
        q1 = (c + ox + inner * math.cos(a1), c + oy + inner * math.sin(a1))
        q0 = (c + ox + inner * math.cos(a0), c + oy + inner * math.sin(a0))
        d = (f'M{fmt(q0[0])},{fmt(q0[1])} L{fmt(p0[0])},{fmt(p0[1])} A{r},{r} 0 0,1 {fmt(p1[0])},{fmt(p1[1])} '
             f'L{fmt(q1[0])},{fmt(q1[1])} A{inner},{inner} 0 0,0 {fmt(q0[0])},{fmt(q0[1])} Z')
        body += f'<path d="{d}" fill="{col["base"]}" stroke="{col["deep"]}" stroke-width="3" stroke-linejoin="round"/>'
        sx, sy = c + ox + 0.6 * r * math.cos(mid), c + oy + 0.6 * r * math.sin(mid)
        body += symbol(col["symbol"], sx, sy, 70, IVORY, stroke=col["deep"], stroke_width=4)
    if only is None:
        body += f'<circle cx="{c}" cy="{c}" r="30" fill="{IVORY}" stroke="{INK}" stroke-opacity="0.3" stroke-width="3"/>'
    return svg_doc(s, s, body)


def direction(clockwise):
    """Three arcs with arrow heads circling the pile, white (tinted by the table)."""
    s, c, r = 512, 256, 220
    body = ""
    for i in range(3):
        start = -80 + i * 120
        end = start + 88
        a0, a1 = math.radians(start), math.radians(end)
        p0 = (c + r * math.cos(a0), c + r * math.sin(a0))
        p1 = (c + r * math.cos(a1), c + r * math.sin(a1))
        body += (f'<path d="M{fmt(p0[0])},{fmt(p0[1])} A{r},{r} 0 0,1 {fmt(p1[0])},{fmt(p1[1])}" fill="none" '
                 f'stroke="#FFFFFF" stroke-width="18" stroke-linecap="round"/>')
        tip_a = math.radians(end + 7)
        tip = (c + r * math.cos(tip_a), c + r * math.sin(tip_a))
        body += arrow_head_filled(tip[0], tip[1], end + 7 + 90, 40, "#FFFFFF")
    if not clockwise:
        body = f'<g transform="translate({s},0) scale(-1,1)">{body}</g>'
    return svg_doc(s, s, f'<g opacity="0.9">{body}</g>')


def glow(w, h, colour, name_id="g", inner=0.35):
    defs = (f'<radialGradient id="{name_id}" cx="0.5" cy="0.5" r="0.5">'
            f'<stop offset="{inner}" stop-color="{colour}" stop-opacity="0.95"/>'
            f'<stop offset="0.7" stop-color="{colour}" stop-opacity="0.4"/>'
            f'<stop offset="1" stop-color="{colour}" stop-opacity="0"/></radialGradient>')
    return defs


def deck_glow():
    w, h = 320, 440
    defs = glow(w, h, "#FFD54A")
    body = (f'<ellipse cx="{w / 2}" cy="{h / 2}" rx="{w / 2}" ry="{h / 2}" fill="url(#g)"/>'
            f'<rect x="40" y="40" width="{w - 80}" height="{h - 80}" rx="30" fill="none" stroke="#FFF3B0" '
            f'stroke-width="10" opacity="0.9"/>')
    return svg_doc(w, h, body, defs)


def turn_indicator():
    s, c = 260, 130
    defs = glow(s, s, "#FFE27A", inner=0.55)
    body = (f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#g)"/>'
            f'<circle cx="{c}" cy="{c}" r="104" fill="none" stroke="#FFF6C8" stroke-width="8"/>')
    return svg_doc(s, s, body, defs)


def timer_ring(track):
    s, c, r = 200, 100, 92
    if track:
        return svg_doc(s, s, f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="#000000" stroke-opacity="0.35" stroke-width="12"/>')
    return svg_doc(s, s, f'<circle cx="{c}" cy="{c}" r="{r}" fill="none" stroke="#FFFFFF" stroke-width="12"/>')


def avatar_frame():
    s, c = 200, 100
    defs = _grad("rim", "#FFE7A3", "#D9A23A")
    body = (f'<circle cx="{c}" cy="{c}" r="84" fill="none" stroke="#000000" stroke-opacity="0.25" stroke-width="12" transform="translate(0,3)"/>'
            f'<circle cx="{c}" cy="{c}" r="84" fill="none" stroke="url(#rim)" stroke-width="10"/>'
            f'<circle cx="{c}" cy="{c}" r="78" fill="none" stroke="#FFFFFF" stroke-opacity="0.6" stroke-width="2"/>')
    return svg_doc(s, s, body, defs)


def pass_badge():
    w, h = 180, 72
    body = (f'<rect x="2" y="6" width="{w - 4}" height="{h - 8}" rx="32" fill="#9A6A10"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 8}" rx="32" fill="#FFC94D" stroke="{IVORY}" stroke-width="4"/>')
    for dx in (-22, 10):
        body += (f'<path d="M{w / 2 + dx - 8},{h / 2 - 18} L{w / 2 + dx + 10},{h / 2 - 3} L{w / 2 + dx - 8},{h / 2 + 12}" '
                 f'fill="none" stroke="#6B4300" stroke-width="10" stroke-linecap="round" stroke-linejoin="round"/>')
    return svg_doc(w, h, body)


def count_badge():
    s = 64
    body = (f'<circle cx="32" cy="34" r="28" fill="#000000" opacity="0.25"/>'
            f'<circle cx="32" cy="32" r="28" fill="{INK}" stroke="{IVORY}" stroke-width="4"/>')
    return svg_doc(s, s, body)


def pile_circle():
    s, c = 420, 210
    body = (f'<circle cx="{c}" cy="{c}" r="196" fill="#FFFFFF" opacity="0.06"/>'
            f'<circle cx="{c}" cy="{c}" r="196" fill="none" stroke="#FFFFFF" stroke-opacity="0.35" stroke-width="6" '
            f'stroke-dasharray="18 14" stroke-linecap="round"/>')
    return svg_doc(s, s, body)


def pile_bg():
    """White, to be tinted with the running colour."""
    s, c = 360, 180
    defs = glow(s, s, "#FFFFFF", inner=0.5)
    return svg_doc(s, s, f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#g)"/>', defs)


def running_colour(letter):
    """The running colour behind the pile, with its symbol around the rim, so it reads without hue."""
    col = COLOURS[letter]
    s, c = 360, 180
    defs = glow(s, s, col["base"], inner=0.52)
    body = f'<circle cx="{c}" cy="{c}" r="{c}" fill="url(#g)"/>'
    for i in range(8):
        a = math.radians(i * 45 + 22.5)
        body += symbol(col["symbol"], c + 140 * math.cos(a), c + 140 * math.sin(a), 26, IVORY,
                       extra=' opacity="0.85"')
    return svg_doc(s, s, body, defs)


def panel(dark):
    w, h = 600, 400
    fill, rim = ("#2E2750", "#F2C14E") if dark else (IVORY, "#D9C9A8")
    body = (f'<rect x="4" y="10" width="{w - 8}" height="{h - 14}" rx="34" fill="#000000" opacity="0.3"/>'
            f'<rect x="4" y="4" width="{w - 8}" height="{h - 14}" rx="34" fill="{fill}" stroke="{rim}" stroke-width="6"/>')
    return svg_doc(w, h, body, stretch=True)


def toggle(on):
    w, h = 128, 68
    track = "#3CC58A" if on else "#8C8799"
    knob_x = 94 if on else 34
    body = (f'<rect x="4" y="6" width="{w - 8}" height="{h - 12}" rx="28" fill="{track}" stroke="{INK}" '
            f'stroke-opacity="0.35" stroke-width="3"/>'
            f'<circle cx="{knob_x}" cy="{h / 2 + 2}" r="24" fill="#000000" opacity="0.2"/>'
            f'<circle cx="{knob_x}" cy="{h / 2}" r="24" fill="{IVORY}"/>')
    if on:
        body += ('<path d="M22,34 L30,42 L44,26" fill="none" stroke="#FFFFFF" stroke-width="6" '
                 'stroke-linecap="round" stroke-linejoin="round"/>')
    return svg_doc(w, h, body)


def checkbox(ticked):
    s = 72
    body = f'<rect x="4" y="4" width="64" height="64" rx="16" fill="{IVORY}" stroke="#6C63D9" stroke-width="5"/>'
    if ticked:
        body += ('<path d="M18,37 L31,50 L55,22" fill="none" stroke="#1E9A67" stroke-width="10" '
                 'stroke-linecap="round" stroke-linejoin="round"/>')
    return svg_doc(s, s, body)


def chat_bubble():
    w, h = 300, 140
    body = (f'<path d="M28,4 H272 C288,4 296,12 296,28 V92 C296,108 288,116 272,116 H90 L56,138 L62,116 H28 '
            f'C12,116 4,108 4,92 V28 C4,12 12,4 28,4 Z" fill="{IVORY}" stroke="{INK}" stroke-opacity="0.3" stroke-width="3"/>')
    return svg_doc(w, h, body, stretch=True)


def logo():
    """The Ruvo wordmark: each letter in one of the four colours, with its symbol above."""
    w, h = 640, 260
    body = ""
    letters = ["R", "u", "v", "o"]
    xs = [150, 270, 378, 490]
    for x, ch, letter in zip(xs, letters, COLOUR_ORDER):
        col = COLOURS[letter]
        body += lettering(ch, x, 150, 150, col["base"], weight=20, halo=INK, halo_weight=26, underline=False)
        body += lettering(ch, x, 150, 150, col["base"], weight=20, halo=IVORY, halo_weight=10, underline=False)
        body += lettering(ch, x, 150, 150, col["base"], weight=20, underline=False)
    for x, letter in zip(xs, COLOUR_ORDER):
        col = COLOURS[letter]
        body += symbol(col["symbol"], x + (18 if letter == "r" else 0), 34 if letter == "r" else 58, 40,
                       col["base"], stroke=INK, stroke_width=4)
    return svg_doc(w, h, body)


def card_overlay(kind):
    """Pieces laid over or under a 240x360 card: the dimmed state, the keyboard focus ring, the
    selection glow and the drop shadow. Each keeps the card's outline (corner radius 24)."""
    if kind == "dim":
        body = '<rect x="1" y="1" width="238" height="358" rx="24" fill="#15121F" opacity="0.55"/>'
        return svg_doc(240, 360, body)
    if kind == "focus":
        body = ('<rect x="6" y="6" width="252" height="372" rx="30" fill="none" stroke="#FFFFFF" stroke-width="12"/>'
                '<rect x="6" y="6" width="252" height="372" rx="30" fill="none" stroke="#FFD54A" stroke-width="6"/>')
        return svg_doc(264, 384, body)
    if kind == "glow":
        defs = ('<filter id="blur" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="9"/></filter>')
        body = ('<rect x="22" y="22" width="256" height="376" rx="32" fill="none" stroke="#FFE27A" stroke-width="18" '
                'filter="url(#blur)"/><rect x="28" y="28" width="244" height="364" rx="27" fill="none" '
                'stroke="#FFF6C8" stroke-width="5"/>')
        return svg_doc(300, 420, body, defs)
    defs = '<filter id="blur" x="-20%" y="-20%" width="140%" height="140%"><feGaussianBlur stdDeviation="8"/></filter>'
    body = '<rect x="22" y="26" width="240" height="360" rx="24" fill="#000000" opacity="0.45" filter="url(#blur)"/>'
    return svg_doc(284, 412, body, defs)


def toast():
    w, h = 480, 80
    body = (f'<rect x="2" y="6" width="{w - 4}" height="{h - 8}" rx="36" fill="#000000" opacity="0.3"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 8}" rx="36" fill="#231F33" opacity="0.92" '
            f'stroke="{IVORY}" stroke-opacity="0.5" stroke-width="3"/>')
    return svg_doc(w, h, body, stretch=True)


def result_row(first):
    w, h = 560, 96
    fill, rim = ("#FFF1C7", "#F2C14E") if first else (IVORY, "#D9C9A8")
    body = (f'<rect x="2" y="6" width="{w - 4}" height="{h - 8}" rx="24" fill="#000000" opacity="0.2"/>'
            f'<rect x="2" y="2" width="{w - 4}" height="{h - 8}" rx="24" fill="{fill}" stroke="{rim}" stroke-width="4"/>')
    return svg_doc(w, h, body, stretch=True)


def crown():
    """Shown on the winner's row (and beside the winner's seat)."""
    body = ('<path d="M14,86 L8,30 L38,54 L60,14 L82,54 L112,30 L106,86 Z" fill="#F7C843" stroke="#9A6508" '
            'stroke-width="5" stroke-linejoin="round"/><rect x="14" y="84" width="92" height="16" rx="6" '
            'fill="#E0A526" stroke="#9A6508" stroke-width="5"/>')
    for x, c in ((38, COLOURS["r"]["base"]), (60, COLOURS["b"]["base"]), (82, COLOURS["g"]["base"])):
        body += f'<circle cx="{x}" cy="70" r="7" fill="{c}" stroke="#FFFFFF" stroke-width="2"/>'
    return svg_doc(120, 110, body)


def chip():
    """A stake chip: the table's bet and the stake animation."""
    body = '<circle cx="40" cy="43" r="36" fill="#5B1F6E"/><circle cx="40" cy="40" r="36" fill="#8E3FA8"/>'
    for i in range(8):
        a = math.radians(i * 45)
        x, y = 40 + 30 * math.cos(a), 40 + 30 * math.sin(a)
        body += f'<circle cx="{fmt(x)}" cy="{fmt(y)}" r="5" fill="{IVORY}"/>'
    body += f'<circle cx="40" cy="40" r="20" fill="{IVORY}"/><circle cx="40" cy="40" r="14" fill="none" stroke="#8E3FA8" stroke-width="3"/>'
    return svg_doc(80, 84, body)


def spinner():
    """Loading indicator: twelve dots fading round a circle; the UI turns it."""
    body = ""
    for i in range(12):
        a = math.radians(-90 + i * 30)
        body += (f'<circle cx="{fmt(64 + 48 * math.cos(a))}" cy="{fmt(64 + 48 * math.sin(a))}" r="{fmt(5 + i * 0.45)}" '
                 f'fill="#FFFFFF" opacity="{fmt(0.15 + i * 0.07)}"/>')
    return svg_doc(128, 128, body)


def generate():
    files = {}
    for kind in ("dim", "focus", "glow", "shadow"):
        files[f"card_{kind}"] = card_overlay(kind)
    files["toast"] = toast()
    files["result_row"] = result_row(False)
    files["result_row_first"] = result_row(True)
    files["crown"] = crown()
    files["chip"] = chip()
    files["spinner"] = spinner()
    for style in BUTTON_STYLES:
        files[f"button_{style}"] = button(style, False)
        files[f"button_{style}_pressed"] = button(style, True)
    files["button_round"] = round_button(False)
    files["button_round_pressed"] = round_button(True)
    files["button_shout"] = shout_button(False)
    files["button_shout_pressed"] = shout_button(True)
    files["color_picker"] = colour_picker()
    for letter in COLOUR_ORDER:
        files[f"color_picker_{letter}"] = colour_picker(letter)
        files[f"running_color_{letter}"] = running_colour(letter)
        files[f"symbol_{letter}"] = svg_doc(64, 64, symbol(COLOURS[letter]["symbol"], 32, 33, 50, IVORY,
                                                           stroke=COLOURS[letter]["deep"], stroke_width=4))
    files["direction_clockwise"] = direction(True)
    files["direction_anticlockwise"] = direction(False)
    files["deck_glow"] = deck_glow()
    files["turn_indicator"] = turn_indicator()
    files["timer_ring"] = timer_ring(False)
    files["timer_ring_track"] = timer_ring(True)
    files["avatar_frame"] = avatar_frame()
    files["pass_badge"] = pass_badge()
    files["count_badge"] = count_badge()
    files["pile_circle"] = pile_circle()
    files["pile_bg"] = pile_bg()
    files["panel_dark"] = panel(True)
    files["panel_light"] = panel(False)
    files["toggle_on"] = toggle(True)
    files["toggle_off"] = toggle(False)
    files["checkbox"] = checkbox(False)
    files["checkbox_ticked"] = checkbox(True)
    files["chat_bubble"] = chat_bubble()
    files["logo"] = logo()
    return files
