"""Icons: white round-stroked pictures on a transparent 96x96 square, with a faint dark edge so they
read on light panels too. The coins icon is the one in colour."""

from artlib import INK, svg_doc

S = 96
WHITE = "#FFFFFF"


def _icon(strokes="", fills=""):
    """strokes: path data drawn as 9-unit round strokes; fills: extra SVG drawn solid white."""
    edge = (f'<g fill="none" stroke="{INK}" stroke-opacity="0.45" stroke-width="15" stroke-linecap="round" '
            f'stroke-linejoin="round"><path d="{strokes}"/></g>' if strokes else "")
    edge_fill = (f'<g fill="{INK}" stroke="{INK}" stroke-width="8" stroke-linejoin="round" opacity="0.45">'
                 f'{fills}</g>' if fills else "")
    body = edge + edge_fill
    if strokes:
        body += (f'<path d="{strokes}" fill="none" stroke="{WHITE}" stroke-width="9" stroke-linecap="round" '
                 f'stroke-linejoin="round"/>')
    if fills:
        body += f'<g fill="{WHITE}" stroke="{WHITE}" stroke-width="2" stroke-linejoin="round">{fills}</g>'
    return svg_doc(S, S, body)


NOTE = '<ellipse cx="30" cy="70" rx="12" ry="9"/><ellipse cx="66" cy="62" rx="12" ry="9"/>'
SPEAKER = '<path d="M14,38 H30 L50,20 V76 L30,58 H14 Z" stroke-linejoin="round"/>'


def generate():
    icons = {
        "icon_pause": _icon(fills='<rect x="24" y="18" width="16" height="60" rx="6"/>'
                                  '<rect x="56" y="18" width="16" height="60" rx="6"/>'),
        "icon_play": _icon(fills='<path d="M32,20 L76,48 L32,76 Z"/>'),
        # A film camera: the body outlined, its lens a solid wedge, for "watch a video".
        "icon_video": _icon("M14,30 H58 V66 H14 Z", '<path d="M64,42 L84,28 V68 L64,54 Z"/>'),
        "icon_music": _icon("M42,70 V22 L78,14 V62", NOTE),
        "icon_music_off": _icon("M42,70 V22 L78,14 V62 M14,14 L82,82", NOTE),
        "icon_sound": _icon("M62,34 C70,42 70,54 62,62 M72,24 C86,38 86,58 72,72", SPEAKER),
        "icon_sound_off": _icon("M62,38 L82,58 M82,38 L62,58", SPEAKER),
        "icon_back": _icon("M58,18 L28,48 L58,78 M30,48 H80"),
        "icon_close": _icon("M24,24 L72,72 M72,24 L24,72"),
        "icon_check": _icon("M18,50 L40,72 L80,26"),
        "icon_info": _icon("M48,44 V74", '<circle cx="48" cy="24" r="7"/>'),
        "icon_help": _icon("M32,34 C32,20 42,14 50,14 C62,14 68,22 68,32 C68,46 50,46 50,60",
                           '<circle cx="50" cy="80" r="6"/>'),
        "icon_home": _icon("M14,46 L48,16 L82,46 M24,38 V80 H72 V38 M42,80 V58 H54 V80"),
        "icon_rules": _icon("M48,24 C38,16 24,16 14,20 V76 C24,72 38,72 48,80 C58,72 72,72 82,76 V20 "
                            "C72,16 58,16 48,24 Z M48,24 V80"),
        "icon_chat": _icon("M20,20 H76 C80,20 84,24 84,28 V60 C84,64 80,68 76,68 H44 L26,82 V68 H20 "
                           "C16,68 12,64 12,60 V28 C12,24 16,20 20,20 Z"),
        "icon_user": _icon("M18,82 C18,62 32,54 48,54 C64,54 78,62 78,82", '<circle cx="48" cy="32" r="17"/>'),
        "icon_quit": _icon("M40,16 H20 V80 H40 M52,30 L70,48 L52,66 M34,48 H70"),
        "icon_cards": _icon("M28,20 H58 C62,20 64,22 64,26 V74 C64,78 62,80 58,80 H28 C24,80 22,78 22,74 V26 "
                            "C22,22 24,20 28,20 Z M72,28 L78,30 C82,31 83,34 82,38 L72,80"),
        "icon_trophy": _icon("M30,16 H66 V38 C66,50 58,58 48,58 C38,58 30,50 30,38 Z M30,24 H16 C16,38 22,44 30,44 "
                             "M66,24 H80 C80,38 74,44 66,44 M48,58 V70 M32,80 H64"),
        "icon_mic": _icon("M28,46 C28,60 36,68 48,68 C60,68 68,60 68,46 M48,68 V82 M36,82 H60",
                          '<rect x="38" y="12" width="20" height="44" rx="10"/>'),
        "icon_mic_off": _icon("M28,46 C28,60 36,68 48,68 C60,68 68,60 68,46 M48,68 V82 M36,82 H60 M16,16 L80,80",
                              '<rect x="38" y="12" width="20" height="44" rx="10"/>'),
        "icon_share": _icon("M66,22 L30,46 L66,72", '<circle cx="68" cy="22" r="11"/><circle cx="28" cy="48" r="11"/>'
                            '<circle cx="68" cy="74" r="11"/>'),
        "icon_keyboard": _icon("M14,28 H82 V70 H14 Z M28,60 H68",
                               "".join(f'<rect x="{x}" y="{y}" width="8" height="8" rx="2"/>'
                                       for y in (38, 48) for x in (24, 38, 52, 66))),
    }
    # settings: a cog drawn solid with a hole
    import math
    teeth = []
    for i in range(8):
        a = math.radians(i * 45)
        for da, r in ((-13, 36), (-8, 42), (8, 42), (13, 36)):
            b = a + math.radians(da)
            teeth.append((48 + r * math.cos(b), 48 + r * math.sin(b)))
    cog = "M" + " L".join(f"{x:.1f},{y:.1f}" for x, y in teeth) + " Z"
    hole = "M48,34 A14,14 0 1,0 48,62 A14,14 0 1,0 48,34 Z"
    icons["icon_settings"] = svg_doc(S, S,
        f'<path d="{cog} {hole}" fill="{INK}" fill-opacity="0.45" fill-rule="evenodd" stroke="{INK}" '
        f'stroke-opacity="0.45" stroke-width="6" stroke-linejoin="round"/>'
        f'<path d="{cog} {hole}" fill="{WHITE}" fill-rule="evenodd" stroke="{WHITE}" stroke-width="2" '
        f'stroke-linejoin="round"/>')
    coin = ('<circle cx="{x}" cy="{y}" r="24" fill="#C98A12"/><circle cx="{x}" cy="{y2}" r="24" fill="#F7C843" '
            'stroke="#9A6508" stroke-width="3"/><circle cx="{x}" cy="{y2}" r="15" fill="none" stroke="#FFE79A" '
            'stroke-width="4"/>')
    icons["icon_coins"] = svg_doc(S, S, coin.format(x=36, y=62, y2=58) + coin.format(x=60, y=40, y2=36))
    return icons
