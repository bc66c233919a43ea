"""Sprites used only by the animation clips (assets/anim): sparks, rings, the reverse and wild
emblems, the seat badges for Skip / Plus2 / WildPlus4, the shout burst and a coin."""

import math

from artlib import INK, IVORY, fmt, lettering, pinwheel, svg_doc
from gen_cards import action_icon


def spark():
    pts = []
    for i in range(8):
        r = 30 if i % 2 == 0 else 8
        a = math.radians(-90 + i * 45)
        pts.append((32 + r * math.cos(a), 32 + r * math.sin(a)))
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + " Z"
    defs = ('<radialGradient id="g" cx="0.5" cy="0.5" r="0.5"><stop offset="0" stop-color="#FFFFFF" '
            'stop-opacity="0.7"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
    return svg_doc(64, 64, f'<circle cx="32" cy="32" r="32" fill="url(#g)"/><path d="{d}" fill="#FFFFFF" '
                           f'stroke="#FFFFFF" stroke-width="2" stroke-linejoin="round"/>', defs)


def ring():
    return svg_doc(256, 256, '<circle cx="128" cy="128" r="118" fill="none" stroke="#FFFFFF" stroke-width="10"/>')


def reverse_emblem():
    """Two arrows chasing each other round a circle."""
    c, r = 128, 86
    body = f'<circle cx="{c}" cy="{c}" r="120" fill="{INK}" opacity="0.35"/>'
    for start in (200, 20):
        a0, a1 = math.radians(start), math.radians(start + 125)
        p0 = (c + r * math.cos(a0), c + r * math.sin(a0))
        p1 = (c + r * math.cos(a1), c + r * math.sin(a1))
        arc = f'M{fmt(p0[0])},{fmt(p0[1])} A{r},{r} 0 0,1 {fmt(p1[0])},{fmt(p1[1])}'
        tip_a = math.radians(start + 150)
        tip = (c + r * math.cos(tip_a), c + r * math.sin(tip_a))
        ang = start + 150 + 90
        a = math.radians(ang)
        bx, by = tip[0] - 40 * math.cos(a), tip[1] - 40 * math.sin(a)
        px, py = -math.sin(a) * 30, math.cos(a) * 30
        head = f'M{fmt(tip[0])},{fmt(tip[1])} L{fmt(bx + px)},{fmt(by + py)} L{fmt(bx - px)},{fmt(by - py)} Z'
        for col, w in ((INK, 36), (IVORY, 24)):
            body += (f'<path d="{arc}" fill="none" stroke="{col}" stroke-width="{w}" stroke-linecap="round"/>'
                     f'<path d="{head}" fill="{col}" stroke="{col}" stroke-width="{w - 18}" stroke-linejoin="round"/>')
    return svg_doc(256, 256, body)


def wild_emblem():
    return svg_doc(256, 256, f'<circle cx="128" cy="128" r="124" fill="{IVORY}"/>' + pinwheel(128, 128, 112))


def badge(kind):
    colours = {"skip": ("#F0705E", "#9B2A22"), "plus2": ("#6C63D9", "#332C86"), "plus4": ("#2B2540", "#120E2A")}
    face, edge = colours[kind]
    body = (f'<circle cx="80" cy="84" r="72" fill="#000000" opacity="0.3"/>'
            f'<circle cx="80" cy="80" r="72" fill="{face}" stroke="{IVORY}" stroke-width="8"/>')
    if kind == "skip":
        body += action_icon("skip", 80, 84, 92, IVORY, 16, edge, 10)
    else:
        body += lettering("+2" if kind == "plus2" else "+4", 80, 82, 64, IVORY, weight=18, halo=edge, halo_weight=12)
    return svg_doc(160, 160, body)


def shout_burst():
    w, h, cx, cy = 300, 180, 150, 88
    pts = []
    for i in range(28):
        a = math.radians(i * 360 / 28)
        r = 1.0 if i % 2 == 0 else 0.8
        pts.append((cx + 140 * r * math.cos(a), cy + 80 * r * math.sin(a)))
    d = "M" + " L".join(f"{fmt(x)},{fmt(y)}" for x, y in pts) + " Z"
    body = (f'<path d="{d}" transform="translate(0,6)" fill="#000000" opacity="0.3"/>'
            f'<path d="{d}" fill="#FFC94D" stroke="{IVORY}" stroke-width="6" stroke-linejoin="round"/>')
    body += lettering("Ruvo!", cx, cy, 70, "#E8542F", weight=17, halo=IVORY, halo_weight=14, tracking=6)
    return svg_doc(w, h, body)


def coin():
    return svg_doc(64, 64, '<circle cx="32" cy="34" r="28" fill="#C98A12"/><circle cx="32" cy="30" r="28" '
                           'fill="#F7C843" stroke="#9A6508" stroke-width="3"/><circle cx="32" cy="30" r="18" '
                           'fill="none" stroke="#FFE79A" stroke-width="4"/>')


def generate():
    return {"anim_spark": spark(), "anim_ring": ring(), "anim_reverse": reverse_emblem(),
            "anim_wild": wild_emblem(), "anim_badge_skip": badge("skip"), "anim_badge_plus2": badge("plus2"),
            "anim_badge_plus4": badge("plus4"), "anim_shout": shout_burst(), "anim_coin": coin()}
