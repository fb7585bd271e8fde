#!/usr/bin/python3
"""Contact sheets of the generated pictures, one PNG per group, for looking
over the artwork at a glance.

    /usr/bin/python3 tools/pictures/contact_sheet.py --in DIR --out OUTDIR \
        --manifest tools/pictures/scenes.manifest [--manifest tools/pictures/characters.manifest]

Each manifest line is name<TAB>WxH<TAB>group<TAB>what.  Every picture of a
group is drawn scaled down on a checkerboard (so transparency shows) with its
name and size beside it; a picture missing from DIR is marked in red.
Frames of a sprite sheet (group "sheet") are cut out of the sheet texture
named by the *.plist files in DIR.
"""

import argparse
import glob
import os
import plistlib
import re
import sys

from PIL import Image, ImageDraw, ImageFont

FONT = "/usr/share/fonts/opentype/mplus/Mplus2-Bold.otf"
SHEET_W = 1600
CELL_W, CELL_H = 260, 300          # one tile: picture box plus two caption lines
THUMB_W, THUMB_H = 240, 240
MARGIN = 16


def read_manifest(path):
    rows = []
    with open(path, encoding="utf-8") as f:
        for lineno, line in enumerate(f, 1):
            line = line.rstrip("\n")
            if not line or line.startswith("#"):
                continue
            parts = line.split("\t")
            if len(parts) < 3:
                print("%s:%d: malformed line skipped" % (path, lineno), file=sys.stderr)
                continue
            rows.append((parts[0], parts[1], parts[2]))
    return rows


def sheet_frames(in_dir):
    """{frame name: (texture path, (x, y, w, h), rotated)} from every sprite
    sheet (*.plist) in in_dir; unreadable sheets are reported and skipped."""
    frames = {}
    for plist in sorted(glob.glob(os.path.join(in_dir, "*.plist"))):
        try:
            with open(plist, "rb") as f:
                data = plistlib.load(f)
            texture = os.path.join(os.path.dirname(plist), data["metadata"]["textureFileName"])
            for name, info in data["frames"].items():
                x, y, w, h = (int(v) for v in re.findall(r"-?\d+", info["frame"]))
                frames[name] = (texture, (x, y, w, h), bool(info.get("rotated", False)))
        except (OSError, KeyError, ValueError, plistlib.InvalidFileException) as e:
            print("contact_sheet.py: sheet %s skipped: %s" % (plist, e), file=sys.stderr)
    return frames


def open_picture(path, name, frames):
    """The picture as RGBA: the file itself, else the frame cut from its sheet."""
    if os.path.exists(path) or name not in frames:
        return Image.open(path).convert("RGBA")
    texture, (x, y, w, h), rotated = frames[name]
    sheet_w, sheet_h = (h, w) if rotated else (w, h)
    pic = Image.open(texture).convert("RGBA").crop((x, y, x + sheet_w, y + sheet_h))
    return pic.rotate(90, expand=True) if rotated else pic


def checker(w, h, s=12):
    img = Image.new("RGB", (w, h), (200, 200, 200))
    d = ImageDraw.Draw(img)
    for y in range(0, h, s):
        for x in range(0, w, s):
            if (x // s + y // s) % 2:
                d.rectangle([x, y, x + s - 1, y + s - 1], fill=(150, 150, 150))
    return img


def sheet(group, rows, in_dir, frames):
    cols = max(1, (SHEET_W - MARGIN) // (CELL_W + MARGIN))
    nrows = (len(rows) + cols - 1) // cols
    H = 60 + nrows * (CELL_H + MARGIN) + MARGIN
    img = Image.new("RGB", (SHEET_W, H), (34, 36, 44))
    d = ImageDraw.Draw(img)
    title = ImageFont.truetype(FONT, 30)
    small = ImageFont.truetype(FONT, 15)
    d.text((MARGIN, 14), "%s  (%d pictures)" % (group, len(rows)), font=title, fill=(246, 220, 147))
    for i, (name, size, _) in enumerate(rows):
        cx = MARGIN + (i % cols) * (CELL_W + MARGIN)
        cy = 60 + (i // cols) * (CELL_H + MARGIN)
        box = checker(THUMB_W, THUMB_H)
        path = os.path.join(in_dir, name)
        label_colour = (235, 235, 235)
        try:
            pic = open_picture(path, name, frames)
            real = "%dx%d" % pic.size
            if real != size:
                label_colour = (255, 120, 80)
                size = "%s (manifest %s)" % (real, size)
            pic.thumbnail((THUMB_W, THUMB_H), Image.LANCZOS)
            box.paste(pic, ((THUMB_W - pic.width) // 2, (THUMB_H - pic.height) // 2), pic)
        except (OSError, ValueError):
            ImageDraw.Draw(box).text((10, THUMB_H // 2 - 10), "MISSING", font=title, fill=(220, 30, 30))
            label_colour = (255, 80, 80)
        img.paste(box, (cx + (CELL_W - THUMB_W) // 2, cy))
        d.text((cx, cy + THUMB_H + 6), name, font=small, fill=label_colour)
        d.text((cx, cy + THUMB_H + 26), size, font=small, fill=(170, 170, 180))
    return img


def main(argv=None):
    ap = argparse.ArgumentParser(description="Contact sheets of generated pictures, one per group.")
    ap.add_argument("--in", dest="in_dir", required=True)
    ap.add_argument("--out", required=True)
    ap.add_argument("--manifest", action="append", required=True)
    args = ap.parse_args(argv)
    groups = {}
    for m in args.manifest:
        if not os.path.exists(m):
            print("contact_sheet.py: no manifest %s, skipped" % m, file=sys.stderr)
            continue
        for row in read_manifest(m):
            groups.setdefault(row[2], []).append(row)
    os.makedirs(args.out, exist_ok=True)
    frames = sheet_frames(args.in_dir)
    for group, rows in sorted(groups.items()):
        out = os.path.join(args.out, "sheet_%s.png" % group)
        sheet(group, rows, args.in_dir, frames).save(out)
        print(out)
    return 0


if __name__ == "__main__":
    sys.exit(main())
