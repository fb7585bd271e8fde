#!/usr/bin/python3
"""web_stamp.py - makes the built page an installable, offline web app.

    /usr/bin/python3 web/web_stamp.py --dir BUILD_WEB [--icon-from PICTURE] [--version V]

Run after every link of the page (web/web.cmake). Beside brassfern.html it
writes
  - the icons (icon-192.png, icon-512.png, icon-maskable-512.png whose emblem
    keeps inside the middle circle a launcher may cut to, favicon.png), cut
    from PICTURE (the splash: the emblem on night navy); kept when no
    PICTURE is given;
  - brassfern.webmanifest: names, icons, portrait, standalone, colours;
  - sw.js: the offline worker (web/sw.js.in) with this build's version and
    the list of the page's files;
  - .gz and .br copies of the page's files that shrink, which web/serve.py
    hands to a browser that accepts them.
The version is the first 16 hex digits of the SHA-256 of the page's files,
so a rebuilt page that changed gets a new one; --version names one instead
(the page test re-stamps a page without rebuilding it).
"""
import argparse
import gzip
import hashlib
import json
import os
import sys

PAGE_FILES = ["brassfern.html", "brassfern.js", "brassfern.wasm", "brassfern.data"]
ICONS = ["icon-192.png", "icon-512.png", "icon-maskable-512.png", "favicon.png"]
MANIFEST = "brassfern.webmanifest"
COMPRESSED = PAGE_FILES + ["sw.js", MANIFEST]

NAME = "ブラスファーン"
DESCRIPTION = "裏路地金融 成り上がり物語"
# The splash's night navy and its brass.
BACKGROUND = "#0e1322"
THEME = "#0e1322"

# The emblem on the splash: its centre and the half side of a square around
# it (design pixels of the 640 x 1136 splash). On the maskable icon the
# emblem takes this share of the side, inside the safe circle (80 %).
EMBLEM_CENTRE = (320, 455)
EMBLEM_HALF = 150
MASKABLE_SHARE = 0.72


def make_icons(picture, out_dir):
    from PIL import Image, ImageDraw, ImageFilter
    splash = Image.open(picture).convert("RGB")
    cx, cy = EMBLEM_CENTRE
    emblem = splash.crop((cx - EMBLEM_HALF, cy - EMBLEM_HALF, cx + EMBLEM_HALF, cy + EMBLEM_HALF))

    def save(icon, name):
        # A palette of 256 colours keeps the emblem's look at a fraction of
        # the size; every first visit and the worker's cache carry it.
        icon.quantize(256, method=Image.Quantize.MEDIANCUT, dither=Image.Dither.FLOYDSTEINBERG).save(
            os.path.join(out_dir, name), optimize=True)

    for size, name in ((192, "icon-192.png"), (512, "icon-512.png"), (48, "favicon.png")):
        save(emblem.resize((size, size), Image.LANCZOS), name)
    # The maskable icon: the emblem, faded out at its rim, in the middle of
    # the splash's navy, small enough to stay inside the safe circle.
    side = 512
    inner = int(side * MASKABLE_SHARE)
    maskable = Image.new("RGB", (side, side), BACKGROUND)
    fade = Image.new("L", (inner, inner), 0)
    ImageDraw.Draw(fade).ellipse((inner * 0.06, inner * 0.06, inner * 0.94, inner * 0.94), fill=255)
    fade = fade.filter(ImageFilter.GaussianBlur(inner * 0.03))
    offset = (side - inner) // 2
    maskable.paste(emblem.resize((inner, inner), Image.LANCZOS), (offset, offset), fade)
    save(maskable, "icon-maskable-512.png")


def manifest():
    return {
        "name": NAME,
        "short_name": NAME,
        "description": DESCRIPTION,
        "lang": "ja",
        "id": "brassfern.html",
        "start_url": "brassfern.html",
        "scope": "./",
        "display": "standalone",
        "orientation": "portrait",
        "background_color": BACKGROUND,
        "theme_color": THEME,
        "icons": [
            {"src": "icon-192.png", "sizes": "192x192", "type": "image/png", "purpose": "any"},
            {"src": "icon-512.png", "sizes": "512x512", "type": "image/png", "purpose": "any"},
            {"src": "icon-maskable-512.png", "sizes": "512x512", "type": "image/png", "purpose": "maskable"},
        ],
    }


def page_version(out_dir):
    digest = hashlib.sha256()
    for name in PAGE_FILES:
        with open(os.path.join(out_dir, name), "rb") as f:
            for block in iter(lambda: f.read(1 << 20), b""):
                digest.update(block)
    return digest.hexdigest()[:16]


def write_if_changed(path, data):
    try:
        with open(path, "rb") as f:
            if f.read() == data:
                return
    except OSError:
        pass
    with open(path, "wb") as f:
        f.write(data)


def compress(path):
    """Writes PATH.gz and PATH.br when they are smaller than PATH; removes stale ones."""
    with open(path, "rb") as f:
        data = f.read()
    packed = {".gz": gzip.compress(data, 9, mtime=0)}
    try:
        import brotli  # Debian's python3-brotli
        packed[".br"] = brotli.compress(data, quality=9)
    except ImportError:
        pass
    for ending in (".gz", ".br"):
        target = path + ending
        if ending in packed and len(packed[ending]) < len(data) * 0.95:
            write_if_changed(target, packed[ending])
        elif os.path.exists(target):
            os.remove(target)


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--dir", required=True)
    parser.add_argument("--icon-from", default=None)
    parser.add_argument("--version", default=None)
    args = parser.parse_args()
    here = os.path.dirname(os.path.abspath(__file__))
    for name in PAGE_FILES:
        if not os.path.isfile(os.path.join(args.dir, name)):
            sys.exit(f"web_stamp: {name} is missing in {args.dir}")

    if args.icon_from:
        make_icons(args.icon_from, args.dir)
    for name in ICONS:
        if not os.path.isfile(os.path.join(args.dir, name)):
            sys.exit(f"web_stamp: {name} is missing; give --icon-from")
    write_if_changed(os.path.join(args.dir, MANIFEST),
                     (json.dumps(manifest(), ensure_ascii=False, indent=2) + "\n").encode())

    version = args.version or page_version(args.dir)
    files = PAGE_FILES + [MANIFEST] + ICONS
    with open(os.path.join(here, "sw.js.in"), encoding="utf-8") as f:
        worker = f.read()
    worker = worker.replace("@VERSION@", version).replace("@FILES@", json.dumps(files))
    write_if_changed(os.path.join(args.dir, "sw.js"), worker.encode())

    for name in COMPRESSED:
        compress(os.path.join(args.dir, name))
    print(f"web_stamp: page version {version}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
