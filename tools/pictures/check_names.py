#!/usr/bin/python3
"""Checks that every picture name the design notes mention is drawn by one of
the picture generators, i.e. listed in one of the manifests.

    /usr/bin/python3 tools/pictures/check_names.py NOTES.md \
        [--manifest tools/pictures/scenes.manifest --manifest tools/pictures/characters.manifest]

Names are collected from the notes in these forms:
  - literal names in double quotes: "popup_bg.png", "zor_twitter_app.jpg";
  - names built from a customer key: "real_" + key + "_normal.png", "_happy.png"
    (further suffixes listed after the first one share its prefix), expanded
    over the keys of the customer roster table;
  - names built from a counter: "text_chance" + i + ".png" for i = 0..6;
  - printf patterns: "story_op_%02d.png" with 0, then 1, then 2;
  - names built from a list of keys: (image key + "_bg.png"): "akihabara", ...
Prints every name that no manifest lists and exits 1 when there is one.
"""

import argparse
import os
import re
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
DEFAULT_MANIFESTS = [os.path.join(HERE, "scenes.manifest"), os.path.join(HERE, "characters.manifest")]
ROSTER_SIZE = 29
PICTURE = r"[A-Za-z0-9_]*\.(?:png|jpg)"

# --- reading -------------------------------------------------------------------


def read_manifests(paths):
    """Names listed in the manifests (first column of each non-comment line)."""
    names = set()
    for path in paths:
        with open(path, encoding="utf-8") as f:
            for line in f:
                line = line.rstrip("\n")
                if line and not line.startswith("#"):
                    names.add(line.split("\t")[0])
    return names


def roster_keys(lines):
    """Customer keys from the roster table: rows '| 0 | timidman | ...' after
    the line that introduces the roster table."""
    keys = []
    in_table = False
    for line in lines:
        if not in_table:
            if line.startswith("The roster table"):
                in_table = True
            continue
        m = re.match(r"\|\s*(\d+)\s*\|\s*([a-z0-9]+)\s*\|", line)
        if m:
            keys.append(m.group(2))
        elif keys and not line.startswith("|"):
            break
    return keys


# --- collecting names ------------------------------------------------------------


def collect(text, keys):
    """(name, line number) pairs of every picture the notes mention."""
    found = []
    for lineno, line in enumerate(text.split("\n"), 1):
        def add(name):
            found.append((name, lineno))

        # Literal names; fragments ("_sad.png", ".png") belong to the built forms.
        for name in re.findall(r'"(%s)"' % PICTURE, line):
            if name[0] not in "_." and "%" not in name:
                add(name)
        # prefix + key + suffix, with further suffixes after the first.
        key_form = r'"([A-Za-z0-9_]*)" \+ (?:the type\'s )?`?key`?(?: of roster type (\d+))? \+ "(%s)"' % PICTURE
        for m in re.finditer(key_form, line):
            prefix, only, suffix = m.group(1), m.group(2), m.group(3)
            suffixes = [suffix]
            tail = line[m.end():]
            rest = re.match(r'((?:\s*(?:,|/|or|and)\s*"_%s")+)' % PICTURE, tail)
            if rest:
                suffixes += re.findall(r'"(_%s)"' % PICTURE, rest.group(1))
            chosen = [keys[int(only)]] if only is not None and int(only) < len(keys) else keys
            for s in dict.fromkeys(suffixes):
                for k in chosen:
                    add(prefix + k + s)
        # prefix + i + suffix for i = a..b
        for m in re.finditer(r'"([A-Za-z0-9_]*)" \+ i \+ "(%s)" for i = (\d+)\.\.(\d+)' % PICTURE, line):
            for i in range(int(m.group(3)), int(m.group(4)) + 1):
                add("%s%d%s" % (m.group(1), i, m.group(2)))
        # printf pattern with the numbers listed after "with"
        for m in re.finditer(r'"([A-Za-z0-9_]*%%0?\d*d%s)" with ([0-9, then]+)' % PICTURE[len("[A-Za-z0-9_]*"):], line):
            for n in re.findall(r"\d+", m.group(2)):
                add(m.group(1) % int(n))
        # key + suffix over a list of quoted keys: (image key + "_bg.png"): "a", "b"
        for m in re.finditer(r'key \+ "(_%s)"\):((?:\s*"[a-z0-9]+",?)+)' % PICTURE, line):
            for k in re.findall(r'"([a-z0-9]+)"', m.group(2)):
                add(k + m.group(1))
    return found


# --- main ------------------------------------------------------------------------


def main(argv=None):
    ap = argparse.ArgumentParser(description="Reports picture names of the design notes missing from the manifests.")
    ap.add_argument("notes", help="the design notes (markdown)")
    ap.add_argument("--manifest", action="append", help="manifest to check against (repeatable)")
    ap.add_argument("-v", "--verbose", action="store_true", help="list every name found")
    args = ap.parse_args(argv)
    manifests = args.manifest or DEFAULT_MANIFESTS
    try:
        with open(args.notes, encoding="utf-8") as f:
            text = f.read()
        listed = read_manifests(manifests)
    except OSError as e:
        print("check_names.py: %s" % e, file=sys.stderr)
        return 2
    keys = roster_keys(text.split("\n"))
    if len(keys) != ROSTER_SIZE:
        print("check_names.py: found %d customer keys in the roster table, expected %d"
              % (len(keys), ROSTER_SIZE), file=sys.stderr)
    found = collect(text, keys)
    first_line = {}
    for name, lineno in found:
        first_line.setdefault(name, lineno)
    missing = sorted(n for n in first_line if n not in listed)
    if args.verbose:
        for name in sorted(first_line):
            print("%s\t(line %d)" % (name, first_line[name]))
    for name in missing:
        print("missing: %s (line %d)" % (name, first_line[name]))
    print("%d picture names in the notes, %d listed in the manifests, %d missing"
          % (len(first_line), len(first_line) - len(missing), len(missing)))
    return 1 if missing else 0


if __name__ == "__main__":
    sys.exit(main())
