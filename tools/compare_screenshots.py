#!/usr/bin/python3
"""compare_screenshots.py - compares two folders of PNG screenshots.

For each picture of the first folder: the largest difference of any channel
of any pixel in the second folder's picture of the same name, and how many
pixels differ by more than the tolerance. Exits 1 when a picture differs
beyond the tolerance or is missing from the second folder.
  tools/compare_screenshots.py BEFORE_DIR AFTER_DIR [--tolerance 2]
"""
import argparse
import os
import sys

from PIL import Image, ImageChops


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("before")
    parser.add_argument("after")
    parser.add_argument("--tolerance", type=int, default=2, help="largest allowed channel difference (levels)")
    args = parser.parse_args()

    names = sorted(n for n in os.listdir(args.before) if n.endswith(".png"))
    failed = 0
    for name in names:
        other = os.path.join(args.after, name)
        if not os.path.exists(other):
            print(f"MISSING  {name}")
            failed += 1
            continue
        a = Image.open(os.path.join(args.before, name)).convert("RGBA")
        b = Image.open(other).convert("RGBA")
        if a.size != b.size:
            print(f"SIZE     {name}: {a.size} -> {b.size}")
            failed += 1
            continue
        diff = ImageChops.difference(a, b)
        worst = max(high for _, high in diff.getextrema())
        # A pixel is off when any of its channels is off by more than the tolerance.
        over = sum(1 for px in diff.getdata() if max(px) > args.tolerance)
        ok = worst <= args.tolerance
        failed += 0 if ok else 1
        print(f"{'same' if ok else 'DIFFERS':8} {name}: largest difference {worst}, {over} pixels beyond {args.tolerance}")
    print(f"{len(names)} pictures, {failed} beyond the tolerance")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
