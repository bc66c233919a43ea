#!/usr/bin/env python3
"""Writes every generated SVG of Ruvo's art into assets/art (cards/, avatars/, ui/, icons/, tables/).
Run from anywhere: python3 tools/art/gen_art.py [--out DIR]. The files are committed, so the build
never needs this script; rerun it after changing the art and commit the result."""

import argparse
import os
import sys

sys.dont_write_bytecode = True  # keep tools/art free of __pycache__

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import gen_cards  # noqa: E402

GROUPS = [("cards", gen_cards.generate)]
for module, group in (("gen_avatars", "avatars"), ("gen_ui", "ui"), ("gen_icons", "icons"), ("gen_anim_art", "anim"),
                      ("gen_tables", "tables")):
    try:
        GROUPS.append((group, __import__(module).generate))
    except ModuleNotFoundError:
        pass


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--out", default=os.path.join(here, "..", "..", "assets", "art"))
    args = parser.parse_args()
    total = 0
    for group, generate in GROUPS:
        folder = os.path.join(args.out, group)
        os.makedirs(folder, exist_ok=True)
        files = generate()
        for old in os.listdir(folder):
            if old.endswith(".svg") and old[:-4] not in files:
                os.remove(os.path.join(folder, old))
        for name, text in sorted(files.items()):
            with open(os.path.join(folder, name + ".svg"), "w", encoding="utf-8") as f:
                f.write(text)
        total += len(files)
        print(f"{group}: {len(files)} files")
    print(f"{total} SVG files in {os.path.normpath(args.out)}")


if __name__ == "__main__":
    main()
