"""The 20 guest avatars: friendly round portraits with varied skin tones, hair, clothes and extras.
Numbers 0-9 are the guest list's first group, 11-19 the second; 10 (in neither list) is a small robot."""

from artlib import fmt, svg_doc

S = 256
C = S / 2

SKIN = ["#F9D9C4", "#F0C29E", "#DDA477", "#C4875A", "#9A6646", "#6E4A33"]
HAIR = {"black": "#2A1E18", "brown": "#6B3F22", "auburn": "#A2482A", "blonde": "#E3B75E",
        "grey": "#B8B2AC", "blue": "#3E5C9C", "pink": "#D46C99", "teal": "#2E8C88"}
BG = ["#8FD3C1", "#F5C26B", "#A5B8F0", "#F29E8E", "#B9E08C", "#D7A6E6", "#7CC4E8", "#F7D37A",
      "#9DDBB0", "#F0A8C8"]

# (skin, hair colour, hair style, background, shirt, extras)
AVATARS = [
    (1, "brown", "short", 0, "#3A6EA5", ""),
    (3, "black", "curly_short", 1, "#D9534F", ""),
    (0, "blonde", "side_part", 2, "#2E8B57", "glasses"),
    (4, "black", "bald_beard", 3, "#F0A030", ""),
    (2, "auburn", "quiff", 4, "#6A4C93", "freckles"),
    (5, "black", "afro", 5, "#1E9E8E", ""),
    (1, "black", "cap", 6, "#E07A5F", ""),
    (0, "grey", "side_part", 7, "#5B7DB1", "glasses beard"),
    (3, "brown", "beanie", 8, "#C0392B", ""),
    (2, "black", "spiky", 9, "#34495E", "headphones"),
    (0, None, "robot", 2, "#8A94A6", ""),
    (0, "auburn", "long", 1, "#2A9D8F", "freckles"),
    (4, "black", "bun", 0, "#E76F51", "earrings"),
    (1, "blonde", "ponytail", 5, "#457B9D", ""),
    (5, "black", "afro_puff", 7, "#F4A261", "earrings"),
    (2, "brown", "bob", 6, "#8E44AD", "glasses"),
    (3, "black", "braids", 4, "#D35D6E", ""),
    (0, "pink", "pixie", 8, "#3D5A80", "earrings"),
    (4, "teal", "curly_long", 3, "#2B9348", ""),
    (2, None, "headscarf", 9, "#B5838D", "earrings"),
]


def _darker(hex_colour, f=0.82):
    r, g, b = (int(hex_colour[i:i + 2], 16) for i in (1, 3, 5))
    return "#%02X%02X%02X" % (int(r * f), int(g * f), int(b * f))


def _curls(cx, cy, rx, ry, count, r, colour, start=180, end=360):
    out = []
    for i in range(count):
        import math
        a = math.radians(start + (end - start) * i / max(1, count - 1))
        out.append(f'<circle cx="{fmt(cx + rx * math.cos(a))}" cy="{fmt(cy + ry * math.sin(a))}" r="{fmt(r)}" '
                   f'fill="{colour}"/>')
    return "".join(out)


def _hair_back(style, col):
    """Hair drawn behind the head."""
    if style == "long":
        return f'<path d="M62,120 C58,60 94,42 128,42 C162,42 198,60 194,120 L204,236 L52,236 Z" fill="{col}"/>'
    if style == "bob":
        return f'<path d="M60,124 C56,64 92,44 128,44 C164,44 200,64 196,124 L198,176 C184,186 72,186 58,176 Z" fill="{col}"/>'
    if style == "afro":
        return _curls(128, 104, 66, 58, 14, 30, col, 150, 390) + f'<circle cx="128" cy="96" r="70" fill="{col}"/>'
    if style == "curly_long":
        return (_curls(128, 130, 74, 84, 16, 24, col, 120, 420) +
                f'<ellipse cx="128" cy="120" rx="76" ry="84" fill="{col}"/>')
    if style == "ponytail":
        return f'<path d="M182,88 C222,96 224,160 200,196 C214,150 200,118 176,110 Z" fill="{col}"/>'
    if style == "bun":
        return f'<circle cx="128" cy="46" r="26" fill="{col}"/>'
    if style == "afro_puff":
        return (f'<circle cx="70" cy="62" r="30" fill="{col}"/><circle cx="186" cy="62" r="30" fill="{col}"/>' +
                _curls(70, 62, 28, 28, 9, 7, _darker(col, 0.9), 0, 360) +
                _curls(186, 62, 28, 28, 9, 7, _darker(col, 0.9), 0, 360))
    if style == "braids":
        out = ""
        for x in (70, 186):
            for i in range(6):
                out += f'<ellipse cx="{x}" cy="{132 + i * 20}" rx="12" ry="12" fill="{col}"/>'
        return out
    if style == "headscarf":
        return '<path d="M56,132 C50,58 92,36 128,36 C164,36 206,58 200,132 C206,176 194,214 168,236 L88,236 C62,214 50,176 56,132 Z" fill="#C8553D"/>'
    return ""


def _hair_front(style, col):
    """Hair drawn over the head (fringes, caps)."""
    dark = _darker(col) if col else "#000"
    if style in ("short", "bun", "ponytail"):
        return (f'<path d="M70,120 C64,68 96,48 128,48 C162,48 194,68 186,120 C180,96 162,80 128,82 '
                f'C100,82 80,94 70,120 Z" fill="{col}"/>')
    if style == "side_part":
        return (f'<path d="M70,122 C62,66 96,46 130,46 C166,46 196,70 186,122 C184,98 168,80 146,76 '
                f'C124,92 96,96 70,122 Z" fill="{col}"/>')
    if style == "quiff":
        return (f'<path d="M70,120 C66,80 84,58 104,50 C108,34 140,26 166,40 C150,42 146,48 150,52 '
                f'C176,60 192,82 186,120 C180,98 164,84 128,84 C100,84 80,96 70,120 Z" fill="{col}"/>')
    if style == "spiky":
        return (f'<path d="M70,122 L66,84 L84,90 L84,58 L104,72 L112,42 L128,66 L144,40 L152,70 L172,56 '
                f'L174,88 L192,82 L186,122 C178,98 160,86 128,86 C98,86 80,98 70,122 Z" fill="{col}" '
                f'stroke="{col}" stroke-width="6" stroke-linejoin="round"/>')
    if style == "curly_short":
        return _curls(128, 96, 56, 42, 11, 15, col, 180, 360) + _curls(128, 84, 40, 26, 7, 14, col, 190, 350)
    if style == "cap":
        return ('<path d="M68,112 C66,64 96,46 128,46 C160,46 190,64 188,112 Z" fill="#F4D35E"/>'
                '<path d="M128,112 C160,104 206,108 218,120 C200,126 160,124 128,120 Z" fill="#E0B934"/>'
                '<circle cx="128" cy="50" r="7" fill="#E0B934"/>'
                '<path d="M84,80 C100,62 156,62 172,80" fill="none" stroke="#E0B934" stroke-width="5"/>')
    if style == "beanie":
        return ('<path d="M68,110 C64,58 98,42 128,42 C158,42 192,58 188,110 Z" fill="#2F80C2"/>'
                '<rect x="64" y="96" width="128" height="24" rx="10" fill="#1F6AA5"/>'
                '<circle cx="128" cy="38" r="14" fill="#F1F1F1"/>')
    if style == "long":
        return (f'<path d="M68,124 C62,66 96,46 128,46 C160,46 194,66 188,124 C178,90 150,78 132,76 '
                f'C118,96 92,108 68,124 Z" fill="{col}"/>')
    if style == "bob":
        return f'<path d="M68,118 C66,70 96,50 128,50 C160,50 190,70 188,118 C170,96 150,88 128,92 C106,88 86,96 68,118 Z" fill="{col}"/>'
    if style == "pixie":
        return (f'<path d="M68,116 C62,64 98,46 132,46 C168,46 196,74 186,116 C176,92 160,84 150,84 '
                f'C128,104 96,104 68,116 Z" fill="{col}"/>')
    if style == "curly_long":
        return _curls(128, 96, 54, 40, 11, 16, col, 180, 360)
    if style == "afro":
        return _curls(128, 88, 52, 34, 9, 16, col, 190, 350)
    if style == "afro_puff":
        return f'<path d="M72,116 C68,72 98,56 128,56 C158,56 188,72 184,116 C170,94 150,86 128,86 C106,86 86,94 72,116 Z" fill="{col}"/>'
    if style == "braids":
        return f'<path d="M70,120 C66,70 96,50 128,50 C160,50 190,70 186,120 C176,94 154,84 128,84 C102,84 80,94 70,120 Z" fill="{col}"/>' \
               f'<path d="M128,52 V84" stroke="{dark}" stroke-width="3"/>'
    if style == "headscarf":
        return ('<path d="M66,112 C64,60 96,42 128,42 C160,42 192,60 190,112 C172,88 150,80 128,80 '
                'C106,80 84,88 66,112 Z" fill="#E07A5F"/>'
                '<path d="M80,74 C110,64 146,64 176,74" fill="none" stroke="#F2CC8F" stroke-width="5" '
                'stroke-dasharray="2 9" stroke-linecap="round"/>')
    return ""


def _face(skin, extras, beard_col):
    dark = _darker(skin, 0.78)
    out = (f'<circle cx="72" cy="126" r="13" fill="{skin}"/><circle cx="184" cy="126" r="13" fill="{skin}"/>'
           f'<ellipse cx="128" cy="118" rx="57" ry="63" fill="{skin}"/>'
           f'<path d="M128,124 C124,134 124,140 130,141" fill="none" stroke="{dark}" stroke-width="4" '
           f'stroke-linecap="round"/>'
           '<ellipse cx="106" cy="120" rx="6.5" ry="8.5" fill="#2A2233"/>'
           '<ellipse cx="150" cy="120" rx="6.5" ry="8.5" fill="#2A2233"/>'
           '<circle cx="108.5" cy="117" r="2.4" fill="#FFFFFF"/><circle cx="152.5" cy="117" r="2.4" fill="#FFFFFF"/>'
           '<circle cx="92" cy="142" r="10" fill="#F07A8A" opacity="0.3"/>'
           '<circle cx="164" cy="142" r="10" fill="#F07A8A" opacity="0.3"/>'
           '<path d="M110,152 Q128,168 146,152" fill="none" stroke="#7A2E3A" stroke-width="5" stroke-linecap="round"/>')
    if "freckles" in extras:
        for x, y in ((92, 134), (98, 140), (88, 141), (158, 134), (164, 140), (168, 133)):
            out += f'<circle cx="{x}" cy="{y}" r="1.8" fill="{dark}"/>'
    if "earrings" in extras:
        out += '<circle cx="70" cy="144" r="5" fill="#F2C14E"/><circle cx="186" cy="144" r="5" fill="#F2C14E"/>'
    return out


def _beard(col):
    return (f'<path d="M72,126 C74,176 100,192 128,192 C156,192 182,176 184,126 C176,158 156,166 146,162 '
            f'C138,158 118,158 110,162 C100,166 80,158 72,126 Z" fill="{col}"/>'
            f'<path d="M108,150 C116,144 140,144 148,150" fill="none" stroke="{col}" stroke-width="8" '
            f'stroke-linecap="round"/><path d="M114,160 Q128,168 142,160" fill="none" stroke="#7A2E3A" '
            f'stroke-width="4" stroke-linecap="round"/>')


def _brows(col):
    return (f'<path d="M96,102 Q106,96 116,101" fill="none" stroke="{col}" stroke-width="5" stroke-linecap="round"/>'
            f'<path d="M140,101 Q150,96 160,102" fill="none" stroke="{col}" stroke-width="5" stroke-linecap="round"/>')


def _glasses():
    return ('<g fill="none" stroke="#2A2233" stroke-width="4.5"><circle cx="106" cy="121" r="16"/>'
            '<circle cx="150" cy="121" r="16"/><path d="M122,120 Q128,115 134,120"/></g>'
            '<g fill="#FFFFFF" opacity="0.18"><circle cx="106" cy="121" r="14"/><circle cx="150" cy="121" r="14"/></g>')


def _headphones():
    return ('<path d="M66,124 C62,60 98,40 128,40 C158,40 194,60 190,124" fill="none" stroke="#3B3B4F" stroke-width="10"/>'
            '<rect x="54" y="110" width="24" height="40" rx="10" fill="#E4572E"/>'
            '<rect x="178" y="110" width="24" height="40" rx="10" fill="#E4572E"/>')


def _robot():
    return ('<rect x="120" y="28" width="16" height="30" rx="6" fill="#6C7A91"/>'
            '<circle cx="128" cy="28" r="11" fill="#F25F5C"/>'
            '<rect x="58" y="112" width="16" height="34" rx="6" fill="#6C7A91"/>'
            '<rect x="182" y="112" width="16" height="34" rx="6" fill="#6C7A91"/>'
            '<rect x="70" y="56" width="116" height="124" rx="34" fill="#C9D3E3"/>'
            '<rect x="84" y="86" width="88" height="54" rx="22" fill="#2A3347"/>'
            '<circle cx="108" cy="113" r="11" fill="#6EE7F5"/><circle cx="148" cy="113" r="11" fill="#6EE7F5"/>'
            '<circle cx="111" cy="110" r="3.5" fill="#FFFFFF"/><circle cx="151" cy="110" r="3.5" fill="#FFFFFF"/>'
            '<path d="M108,158 Q128,170 148,158" fill="none" stroke="#2A3347" stroke-width="6" stroke-linecap="round"/>'
            '<circle cx="86" cy="156" r="7" fill="#F07A8A" opacity="0.45"/>'
            '<circle cx="170" cy="156" r="7" fill="#F07A8A" opacity="0.45"/>')


def avatar(index):
    skin_i, hair_name, style, bg_i, shirt, extras = AVATARS[index]
    skin = SKIN[skin_i]
    hair = HAIR.get(hair_name) if hair_name else None
    bg = BG[bg_i]
    defs = (f'<clipPath id="disc"><circle cx="{C}" cy="{C}" r="124"/></clipPath>'
            f'<radialGradient id="bg" cx="0.5" cy="0.38" r="0.7"><stop offset="0" stop-color="#FFFFFF" '
            f'stop-opacity="0.45"/><stop offset="1" stop-color="#FFFFFF" stop-opacity="0"/></radialGradient>')
    body = f'<g clip-path="url(#disc)"><rect width="{S}" height="{S}" fill="{bg}"/>'
    body += f'<rect width="{S}" height="{S}" fill="url(#bg)"/>'
    # a soft ring of dots, different per avatar, so tiles differ even in grey
    import math
    for i in range(12):
        a = math.radians(i * 30 + index * 11)
        body += (f'<circle cx="{fmt(C + 104 * math.cos(a))}" cy="{fmt(C + 104 * math.sin(a))}" r="5" '
                 f'fill="#FFFFFF" opacity="0.25"/>')
    body += (f'<path d="M34,256 C38,204 78,184 128,184 C178,184 218,204 222,256 Z" fill="{shirt}"/>'
             f'<path d="M104,186 Q128,206 152,186" fill="none" stroke="{_darker(shirt, 0.7)}" stroke-width="6" '
             f'stroke-linecap="round"/>')
    if style == "robot":
        body += _robot()
    else:
        body += f'<rect x="110" y="160" width="36" height="34" rx="12" fill="{_darker(skin, 0.9)}"/>'
        body += _hair_back(style, hair)
        body += _face(skin, extras, hair)
        if style == "bald_beard" or "beard" in extras:
            body += _beard(hair)
        body += _brows(hair or "#6B3F22")
        body += _hair_front(style, hair)
        if "glasses" in extras:
            body += _glasses()
        if "headphones" in extras:
            body += _headphones()
    body += "</g>"
    body += f'<circle cx="{C}" cy="{C}" r="124" fill="none" stroke="#FFFFFF" stroke-opacity="0.55" stroke-width="4"/>'
    return svg_doc(S, S, body, defs)


def placeholder():
    """The avatar of a seat whose player is still joining: a neutral silhouette."""
    defs = f'<clipPath id="disc"><circle cx="{C}" cy="{C}" r="124"/></clipPath>'
    body = (f'<g clip-path="url(#disc)"><rect width="{S}" height="{S}" fill="#C9CED8"/>'
            '<circle cx="128" cy="108" r="50" fill="#A3ABBA"/>'
            '<path d="M40,256 C44,196 82,172 128,172 C174,172 212,196 216,256 Z" fill="#A3ABBA"/></g>'
            f'<circle cx="{C}" cy="{C}" r="124" fill="none" stroke="#FFFFFF" stroke-opacity="0.55" stroke-width="4"/>')
    return svg_doc(S, S, body, defs)


def generate():
    files = {f"avatar_{i}": avatar(i) for i in range(len(AVATARS))}
    files["avatar_placeholder"] = placeholder()
    return files
