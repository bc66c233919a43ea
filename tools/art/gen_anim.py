#!/usr/bin/env python3
"""Writes the animation clips into assets/anim/*.json (format: docs/art.md). Deterministic, so a
rerun without changes rewrites identical files.

  action.json        table particle burst on the pile: "card_common_particle"
  wild_reverse.json  table emblem: "reverse", "plus_wild"
  seat_action.json   seat widget: "skip", "plus_two", "plus_four"
  shout.json         per-seat shout: "shout"
  coins.json         menu coins: "com_coin_add", "com_coin_deduct", "FreeChips", "DisableFreeChips"
  win.json           the winner's row on the result panel: "win" (loops)
"""

import json
import math
import os
import random

OUT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "anim")

COLOUR_TINTS = ["#E04A3F", "#2E9E5B", "#2D6CD2", "#F2B227"]
GOLD = "#FFD866"


def r3(v):
    return round(v, 3)


def keys(*pairs):
    """keys((t, v), (t, v, "ease"), ...) -> JSON key list with rounded numbers."""
    return [[r3(p[0]), r3(p[1])] + ([p[2]] if len(p) > 2 else []) for p in pairs]


def layer(sprite, size, **tracks):
    out = {"sprite": sprite, "size": [size[0], size[1]]}
    for name in ("start", "end", "tint"):
        if name in tracks:
            out[name] = tracks.pop(name)
    out.update(tracks)
    return out


def sparks(rng, count, radius, duration, start=0.0, size=36, tints=None, spin=True):
    out = []
    for i in range(count):
        a = math.radians(i * 360 / count + rng.uniform(-10, 10))
        dist = radius * rng.uniform(0.75, 1.1)
        end = start + duration * rng.uniform(0.75, 1.0)
        tint = (tints or [GOLD, "#FFFFFF"])[i % len(tints or [GOLD, "#FFFFFF"])]
        out.append(layer(
            "anim_spark", (size, size), start=r3(start), end=r3(end), tint=tint,
            x=keys((start, 0, "cubicOut"), (end, dist * math.cos(a))),
            y=keys((start, 0, "cubicOut"), (end, dist * math.sin(a))),
            scale=keys((start, 0.4, "backOut"), (start + 0.15, 1.1), (end, 0.3, "quadIn")),
            rotation=keys((start, 0), (end, rng.choice([-1, 1]) * 180)) if spin else 0,
            opacity=keys((start, 1), (start + (end - start) * 0.6, 1, "quadIn"), (end, 0)),
        ))
    return out


def ring(start, duration, size, to_scale=1.6, tint="#FFFFFF", opacity=0.8):
    return layer("anim_ring", (size, size), start=r3(start), end=r3(start + duration), tint=tint,
                 scale=keys((start, 0.25, "cubicOut"), (start + duration, to_scale)),
                 opacity=keys((start, opacity, "quadIn"), (start + duration, 0)))


def action_clip(rng):
    return {"size": [400, 400], "sequences": {
        "card_common_particle": {"duration": 0.9, "loop": False, "layers": [
            ring(0, 0.6, 220), ring(0.12, 0.6, 220, 1.9, GOLD, 0.6)] + sparks(rng, 14, 170, 0.85)}}}


def wild_reverse_clip(rng):
    reverse = [
        ring(0, 0.7, 260, 1.5),
        layer("anim_reverse", (220, 220),
              scale=keys((0, 0.2, "backOut"), (0.35, 1.0), (0.85, 1.0, "quadIn"), (1.1, 0.6)),
              rotation=keys((0, 0, "cubicInOut"), (0.9, -180)),
              opacity=keys((0, 0), (0.08, 1), (0.85, 1, "quadIn"), (1.1, 0))),
    ]
    wild = [ring(0, 0.7, 260, 1.6, GOLD)]
    wild.append(layer("anim_wild", (200, 200),
                      scale=keys((0, 0.1, "backOut"), (0.4, 1.0), (0.95, 1.0, "quadIn"), (1.2, 0.5)),
                      rotation=keys((0, -90, "cubicOut"), (0.8, 270)),
                      opacity=keys((0, 0), (0.08, 1), (0.95, 1, "quadIn"), (1.2, 0))))
    for i, letter in enumerate("rgby"):
        a = math.radians(-135 + i * 90)
        wild.append(layer(f"symbol_{letter}", (56, 56), start=0.3, end=1.2,
                          x=keys((0.3, 0, "cubicOut"), (1.0, 170 * math.cos(a))),
                          y=keys((0.3, 0, "cubicOut"), (1.0, 170 * math.sin(a))),
                          scale=keys((0.3, 0.3, "backOut"), (0.55, 1.1), (1.2, 0.8)),
                          opacity=keys((0.3, 1), (0.9, 1, "quadIn"), (1.2, 0))))
    wild += sparks(rng, 12, 160, 0.9, 0.1, 30, COLOUR_TINTS)
    return {"size": [400, 400], "sequences": {
        "reverse": {"duration": 1.1, "loop": False, "layers": reverse},
        "plus_wild": {"duration": 1.2, "loop": False, "layers": wild}}}


def seat_badge(rng, sprite, tints):
    return {"duration": 1.3, "loop": False, "layers": [
        ring(0, 0.5, 150, 1.5, tints[0], 0.7)] + sparks(rng, 8, 90, 0.7, 0.05, 24, tints) + [
        layer(sprite, (120, 120),
              y=keys((0, 12, "backOut"), (0.35, 0), (1.0, 0, "quadIn"), (1.3, -30)),
              scale=keys((0, 0.1, "backOut"), (0.35, 1.0), (1.3, 0.9)),
              rotation=keys((0.35, 0, "sineInOut"), (0.45, -10, "sineInOut"), (0.55, 10, "sineInOut"),
                            (0.65, -6, "sineInOut"), (0.75, 0)),
              opacity=keys((0, 0), (0.06, 1), (1.0, 1, "quadIn"), (1.3, 0)))]}


def seat_action_clip(rng):
    return {"size": [200, 200], "sequences": {
        "skip": seat_badge(rng, "anim_badge_skip", ["#F0705E", GOLD]),
        "plus_two": seat_badge(rng, "anim_badge_plus2", ["#8A82F0", GOLD]),
        "plus_four": seat_badge(rng, "anim_badge_plus4", COLOUR_TINTS)}}


def shout_clip(rng):
    return {"size": [300, 220], "sequences": {"shout": {"duration": 1.6, "loop": False, "layers": [
        ring(0, 0.6, 200, 1.6, GOLD)] + sparks(rng, 10, 130, 0.9, 0.05, 30, COLOUR_TINTS) + [
        layer("anim_shout", (240, 144),
              y=keys((0, 20, "backOut"), (0.4, 0), (1.2, -6, "quadIn"), (1.6, -40)),
              scale=keys((0, 0.1, "elasticOut"), (0.6, 1.0), (1.6, 0.95)),
              rotation=keys((0, -12, "backOut"), (0.5, 0), (0.9, 4, "sineInOut"), (1.2, 0)),
              opacity=keys((0, 0), (0.05, 1), (1.25, 1, "quadIn"), (1.6, 0)))]}}}


def coins_clip(rng):
    def flight(incoming):
        layers = []
        for i in range(6):
            start = i * 0.08
            end = start + 0.55
            ax, ay = rng.uniform(-70, 70), 110
            a, b = ((ax, ay), (0, 0)) if incoming else ((0, 0), (ax, ay))
            layers.append(layer("anim_coin", (44, 44), start=r3(start), end=r3(end),
                                x=keys((start, a[0], "cubicOut"), (end, b[0])),
                                y=keys((start, a[1], "cubicOut"), (end, b[1])),
                                opacity=keys((start, 1), (end - 0.15, 1, "quadIn"), (end, 0 if not incoming else 1))))
        layers.append(layer("anim_coin", (80, 80),
                            scale=keys((0, 1), (0.45, 1), (0.55, 1.25 if incoming else 0.8, "backOut"), (0.9, 1)),
                            tint="#FFFFFF" if incoming else "#E8D0D0"))
        return {"duration": 1.0, "loop": False, "layers": layers}

    free = {"duration": 1.6, "loop": True, "layers": [
        layer("anim_coin", (80, 80), y=keys((0, 0, "sineInOut"), (0.8, -10, "sineInOut"), (1.6, 0))),
        layer("anim_spark", (36, 36), x=28, y=-26, tint=GOLD,
              scale=keys((0, 0), (0.3, 1, "quadOut"), (0.6, 0)), rotation=keys((0, 0), (0.6, 90))),
        layer("anim_spark", (28, 28), x=-30, y=18, start=0.8, end=1.4, tint="#FFFFFF",
              scale=keys((0.8, 0), (1.1, 1, "quadOut"), (1.4, 0))),
    ]}
    disabled = {"duration": 1.0, "loop": True, "layers": [
        layer("anim_coin", (80, 80), tint="#9A9AA8", opacity=0.8)]}
    return {"size": [200, 200], "sequences": {
        "com_coin_add": flight(True), "com_coin_deduct": flight(False),
        "FreeChips": free, "DisableFreeChips": disabled}}


def win_clip(rng):
    """The winner's row on the result panel: a bobbing crown with sparkles, looping."""
    layers = [layer("crown", (72, 66), y=keys((0, 0, "sineInOut"), (0.9, -6, "sineInOut"), (1.8, 0)),
                    rotation=keys((0, -4, "sineInOut"), (0.9, 4, "sineInOut"), (1.8, -4)))]
    for i in range(5):
        a = math.radians(-150 + i * 30 + rng.uniform(-8, 8))
        start = i * 0.22
        layers.append(layer("anim_spark", (22, 22), start=r3(start), end=r3(start + 0.7),
                            tint=[GOLD, "#FFFFFF"][i % 2],
                            x=r3(56 * math.cos(a)), y=r3(56 * math.sin(a) + 6),
                            scale=keys((start, 0, "quadOut"), (start + 0.35, 1, "quadIn"), (start + 0.7, 0)),
                            rotation=keys((start, 0), (start + 0.7, 90))))
    return {"size": [160, 120], "sequences": {"win": {"duration": 1.8, "loop": True, "layers": layers}}}


def main():
    os.makedirs(OUT, exist_ok=True)
    clips = {"action": action_clip, "wild_reverse": wild_reverse_clip, "seat_action": seat_action_clip,
             "shout": shout_clip, "coins": coins_clip, "win": win_clip}
    for name, make in clips.items():
        data = make(random.Random(name))
        with open(os.path.join(OUT, name + ".json"), "w", encoding="utf-8") as f:
            json.dump(data, f, indent=1, sort_keys=False)
            f.write("\n")
        print(f"{name}.json: {', '.join(data['sequences'])}")


if __name__ == "__main__":
    main()
