#!/usr/bin/python3
"""Puts pictures of two builds side by side, for looking over what changed.

    /usr/bin/python3 tools/pictures/compare_pictures.py --before DIR --after DIR --out DIR

For every PNG in --after that --before has under the same name, writes
--out/<name>: the old picture on the left, the new one on the right, both at
the same height, captioned "before" and "after".  Pictures only in --after
are listed as new; nothing is written for them.  Used by the contact_sheets
and review_screenshots targets when a before folder is given.
"""

import argparse
import os
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf"
MAX_HEIGHT = 1386   # the tallest screen
GAP = 24
BAND = 44           # caption band above the pictures
BACKGROUND = (30, 32, 38)
CAPTION = (246, 220, 147)


def side_by_side(before, after):
    h = min(MAX_HEIGHT, max(before.height, after.height))
    scaled = [im.resize((max(1, round(im.width * h / im.height)), h)) for im in (before, after)]
    out = Image.new("RGB", (scaled[0].width + scaled[1].width + 3 * GAP, h + BAND + GAP), BACKGROUND)
    try:
        font = ImageFont.truetype(FONT, 28)
    except OSError:
        font = ImageFont.load_default()
    draw = ImageDraw.Draw(out)
    x = GAP
    for label, im in (("before", scaled[0]), ("after", scaled[1])):
        flat = Image.new("RGB", im.size, BACKGROUND)
        flat.paste(im, (0, 0), im if im.mode == "RGBA" else None)
        out.paste(flat, (x, BAND))
        draw.text((x, 6), label, fill=CAPTION, font=font)
        x += im.width + GAP
    return out


def main(argv=None):
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--before", required=True)
    ap.add_argument("--after", required=True)
    ap.add_argument("--out", required=True)
    args = ap.parse_args(argv)
    if not os.path.isdir(args.before):
        print("compare_pictures.py: no folder %s" % args.before, file=sys.stderr)
        return 1
    os.makedirs(args.out, exist_ok=True)
    written, new = 0, []
    for name in sorted(os.listdir(args.after)):
        if not name.endswith(".png"):
            continue
        old = os.path.join(args.before, name)
        if not os.path.isfile(old):
            new.append(name)
            continue
        with Image.open(old) as b, Image.open(os.path.join(args.after, name)) as a:
            side_by_side(b.convert("RGBA"), a.convert("RGBA")).save(os.path.join(args.out, name))
        written += 1
    print("compare_pictures.py: %d side by side in %s; new, without a before: %s"
          % (written, args.out, ", ".join(new) if new else "none"))
    return 0


if __name__ == "__main__":
    sys.exit(main())
