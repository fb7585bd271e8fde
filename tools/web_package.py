#!/usr/bin/python3
"""web_package.py - the browser page's copy of the game's files, made small.

    /usr/bin/python3 tools/web_package.py --from GENERATED --to STAGE --root REPO
        [--jobs N] [--music-kbps K] [--stamp FILE] [--report FILE]

The desktop keeps the generated files as they are; the page's data package is
made from STAGE, a copy of GENERATED in which
  - each font keeps only the characters the game can show: every character in
    the game's and engine's sources and the picture generators, printable
    ASCII, kana, CJK punctuation and the full-width forms (pyftsubset's
    library, Debian's python3-fonttools); a collection keeps its face 0;
  - each PNG becomes a palette PNG (pngquant) when that is smaller and no
    pixel differs visibly from the original (see PaletteLooksSame), else the
    original is kept byte for byte;
  - each music track is re-encoded by lame at --music-kbps (the effects are
    small and kept);
  - everything else is copied.
A file is only remade when its source changed (STAGE/.sources.json keeps the
source's size and time); the stamp file is touched when anything in STAGE
changed, so the page is linked again only then. The report lists each file
kind's size before and after.
"""
import argparse
import concurrent.futures
import json
import os
import re
import shutil
import subprocess
import sys
import tempfile

# Characters every font keeps whatever the sources say: what a number, a
# date or a message put together at run time may need.
ALWAYS_KEPT = [(0x20, 0x7E), (0x3000, 0x30FF), (0xFF01, 0xFF5E), (0xA5, 0xA5)]
SOURCE_DIRS = ["game", "engine", "tools/pictures"]
SOURCE_ENDINGS = (".cpp", ".h", ".py", ".manifest")

# A palette picture is used when, compared as premultiplied colour (a
# colour under little opacity hardly shows) and opacity, 999 of every 1000
# channel values move by at most MAX_STEP_P999 (of 255) and the mean move
# stays under MAX_MEAN_STEP: dithering's small noise is invisible, a shifted
# gradient or a lost edge is not.
PNGQUANT_QUALITY = "70-100"
MAX_STEP_P999 = 16
MAX_MEAN_STEP = 1.5
MUSIC_DIR = os.path.join("sound", "bgm")


def game_characters(root):
    chars = set()
    for lo, hi in ALWAYS_KEPT:
        chars.update(chr(c) for c in range(lo, hi + 1))
    for base in SOURCE_DIRS:
        for folder, _, files in os.walk(os.path.join(root, base)):
            for name in files:
                if not name.endswith(SOURCE_ENDINGS):
                    continue
                with open(os.path.join(folder, name), encoding="utf-8") as f:
                    text = f.read()
                chars.update(c for c in text if ord(c) > 0x7E)
                chars.update(chr(int(h, 16)) for h in re.findall(r"\\u([0-9a-fA-F]{4})", text))
    chars.discard("\ufeff")
    return "".join(sorted(chars))


def subset_font(src, dst, characters):
    from fontTools import subset
    from fontTools.ttLib import TTFont
    options = subset.Options()
    options.font_number = 0
    options.layout_features = ["*"]
    options.name_IDs = ["*"]
    options.name_languages = ["*"]
    options.notdef_outline = True
    options.glyph_names = False
    options.hinting = True
    font = subset.load_font(src, options)
    subsetter = subset.Subsetter(options)
    subsetter.populate(text=characters)
    subsetter.subset(font)
    subset.save_font(font, dst, options)
    TTFont(dst).close()  # what was written loads back


def premultiplied(path):
    from PIL import Image, ImageChops
    im = Image.open(path).convert("RGBA")
    alpha = im.getchannel("A")
    colour = [ImageChops.multiply(c, alpha) for c in im.split()[:3]]
    return colour + [alpha]


def palette_looks_same(original, palette):
    """True when the palette picture shows what the original shows."""
    from PIL import ImageChops
    a, b = premultiplied(original), premultiplied(palette)
    if a[0].size != b[0].size:
        return False
    histogram = [0] * 256
    for x, y in zip(a, b):
        for step, count in enumerate(ImageChops.difference(x, y).histogram()):
            histogram[step] += count
    values = sum(histogram)
    mean = sum(step * count for step, count in enumerate(histogram)) / values
    within, p999 = 0, 0
    for step, count in enumerate(histogram):
        within += count
        if within >= 0.999 * values:
            p999 = step
            break
    return p999 <= MAX_STEP_P999 and mean <= MAX_MEAN_STEP


def pack_png(src, dst):
    with tempfile.TemporaryDirectory() as tmp:
        candidate = os.path.join(tmp, "palette.png")
        r = subprocess.run(["pngquant", "--quality=" + PNGQUANT_QUALITY, "--speed", "4", "--strip", "--force",
                            "--output", candidate, src], capture_output=True)
        if (r.returncode == 0 and os.path.getsize(candidate) < os.path.getsize(src)
                and palette_looks_same(src, candidate)):
            shutil.copyfile(candidate, dst)
            return "palette"
    shutil.copyfile(src, dst)
    return "kept"


def pack_music(src, dst, kbps):
    tmp = dst + ".part"
    r = subprocess.run(["lame", "--quiet", "--mp3input", "-b", str(kbps), src, tmp], capture_output=True, text=True)
    if r.returncode != 0 or not os.path.exists(tmp) or os.path.getsize(tmp) >= os.path.getsize(src):
        if os.path.exists(tmp):
            os.remove(tmp)
        shutil.copyfile(src, dst)
        return "kept"
    os.replace(tmp, dst)
    return "re-encoded"


def pack_one(job):
    kind, src, dst, extra = job
    os.makedirs(os.path.dirname(dst), exist_ok=True)
    if kind == "font":
        subset_font(src, dst, extra)
        how = "subset"
    elif kind == "png":
        how = pack_png(src, dst)
    elif kind == "music":
        how = pack_music(src, dst, extra)
    else:
        shutil.copyfile(src, dst)
        how = "copied"
    return dst, how


def kind_of(relative):
    lower = relative.lower()
    if lower.endswith((".ttf", ".otf", ".ttc")):
        return "font"
    if lower.endswith(".png"):
        return "png"
    if lower.endswith(".mp3") and os.path.dirname(relative) == MUSIC_DIR:
        return "music"
    return "copy"


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--from", dest="source", required=True)
    parser.add_argument("--to", dest="stage", required=True)
    parser.add_argument("--root", required=True, help="the repository (its sources name the characters)")
    parser.add_argument("--jobs", type=int, default=min(6, os.cpu_count() or 2))
    parser.add_argument("--music-kbps", type=int, default=80)
    parser.add_argument("--stamp", default=None)
    parser.add_argument("--report", default=None)
    args = parser.parse_args()

    characters = game_characters(args.root)
    record_path = os.path.join(args.stage, ".sources.json")
    try:
        with open(record_path) as f:
            record = json.load(f)
    except (OSError, ValueError):
        record = {}
    # Settings that change every output of a kind are part of its record.
    settings = {"font": characters, "png": PNGQUANT_QUALITY + f"/{MAX_STEP_P999}/{MAX_MEAN_STEP}",
                "music": str(args.music_kbps), "copy": ""}

    wanted, jobs, sizes = set(), [], {}
    for folder, _, files in os.walk(args.source):
        for name in sorted(files):
            src = os.path.join(folder, name)
            relative = os.path.relpath(src, args.source)
            kind = kind_of(relative)
            dst = os.path.join(args.stage, relative)
            wanted.add(relative)
            st = os.stat(src)
            key = [st.st_size, st.st_mtime_ns, settings[kind]]
            sizes[relative] = (kind, st.st_size)
            if record.get(relative) != key or not os.path.exists(dst):
                extra = characters if kind == "font" else args.music_kbps if kind == "music" else None
                jobs.append((kind, src, dst, extra))
                record[relative] = key

    changed = bool(jobs)
    # Files no longer generated leave the package too.
    for folder, _, files in os.walk(args.stage):
        for name in files:
            relative = os.path.relpath(os.path.join(folder, name), args.stage)
            if relative != ".sources.json" and relative not in wanted:
                os.remove(os.path.join(folder, name))
                record.pop(relative, None)
                changed = True

    failed = []
    if jobs:
        print(f"web_package: packing {len(jobs)} files ({args.jobs} at a time)", flush=True)
        with concurrent.futures.ProcessPoolExecutor(max_workers=args.jobs) as pool:
            futures = {pool.submit(pack_one, j): j for j in jobs}
            for future in concurrent.futures.as_completed(futures):
                job = futures[future]
                try:
                    future.result()
                except Exception as e:  # one bad file stops the package, with its name
                    failed.append(f"{job[1]}: {e}")
                    record.pop(os.path.relpath(job[1], args.source), None)
    os.makedirs(args.stage, exist_ok=True)
    with open(record_path, "w") as f:
        json.dump(record, f)
    if failed:
        sys.exit("web_package: cannot pack " + "; ".join(failed))

    if args.report:
        totals = {}
        for relative, (kind, before) in sizes.items():
            after = os.path.getsize(os.path.join(args.stage, relative))
            t = totals.setdefault(kind, [0, 0, 0])
            t[0] += 1
            t[1] += before
            t[2] += after
        with open(args.report, "w") as f:
            f.write("kind   files     before      after\n")
            for kind, (count, before, after) in sorted(totals.items()):
                f.write(f"{kind:6} {count:5} {before:10,} {after:10,}\n")
            f.write(f"total  {sum(t[0] for t in totals.values()):5} {sum(t[1] for t in totals.values()):10,} "
                    f"{sum(t[2] for t in totals.values()):10,}\n")
    if args.stamp and (changed or not os.path.exists(args.stamp)):
        with open(args.stamp, "w") as f:
            f.write("packed\n")
    return 0


if __name__ == "__main__":
    sys.exit(main())
