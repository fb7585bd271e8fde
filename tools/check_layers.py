#!/usr/bin/env python3
"""check_layers.py - fails when an include or a call breaks the code's layering.

    tools/check_layers.py [ROOT]      (ROOT defaults to the repository)

Rules, each with its name as printed in a failure:
  game-order     game/ includes one way: app/ -> screens (office/, lending/,
                 territory/, story/, album/) -> ui/ -> platform/ -> state/ ->
                 engine/. A screen may include another screen only while the
                 screens' include graph has no cycle.
  engine-alone   engine/ never includes game/ or demo/.
  engine-order   engine/ modules include one way (each may include its own
                 folder and those it stands on):
                   core <- store
                   core <- platform <- audio
                   core <- render <- scene <- text <- ui
                   automation on top of them all.
                 A file in a folder of engine/ that is not in this order
                 breaks it too, and a module's *_internal.h headers are
                 included only by that module's own files.
  raw-gl         GLES2 headers and gl* calls only in engine/render/.
  platform-only  SDL, EGL and process headers (SDL*.h, EGL/, spawn.h,
                 sys/wait.h) and fork/exec*/system/popen calls only in the
                 implementations under engine/platform/.
  no-game-asset  the engine names no game asset: the game's font files,
                 "brassfern", the game's sound folders.
  design-size    the design size 640 x 1136 (and its half 568) is written
                 once, in engine/core/design_size.h.

Comments and string contents do not count for calls and numbers; includes are
read as written. Prints one line per break (file:line: rule: what) and exits 1
when there is any.
"""

import os
import re
import sys

SOURCE_DIRS = ("engine", "game", "demo")
CPP_SUFFIXES = (".h", ".hpp", ".cpp", ".cc", ".c")

# game/ folders from top to bottom; a folder may include its own and lower ones.
SCREENS = ("office", "lending", "territory", "story", "album")
GAME_RANK = {"app": 0, "ui": 2, "platform": 3, "state": 4}
for _screen in SCREENS:
    GAME_RANK[_screen] = 1

# engine/ modules and the modules each one may include besides its own.
ENGINE_BELOW = {
    "core": (),
    "store": ("core",),
    "platform": ("core",),
    "audio": ("core", "platform"),
    "render": ("core",),
    "scene": ("core", "render"),
    "text": ("core", "render", "scene"),
    "ui": ("core", "render", "scene", "text"),
    "automation": ("core", "store", "platform", "audio", "render", "scene", "text", "ui"),
}
ENGINE_HEADER = re.compile(r"^engine/([^/]+)/")
INTERNAL_HEADER = re.compile(r"_internal\.h$")

RAW_GL_HEADER = re.compile(r"^(GLES\d?|GL|EGL)/")
SYSTEM_HEADER = re.compile(r"^(SDL2?/|SDL[_A-Za-z0-9]*\.h$|EGL/|spawn\.h$|sys/wait\.h$)")
GL_CALL = re.compile(r"(?<![\w.:>])gl[A-Z]\w*\s*\(")
PROCESS_CALL = re.compile(r"(?<![\w.:>])(?:std::|::)?(fork|vfork|execl|execlp|execle|execv|execvp|execvpe|system|popen"
                          r"|posix_spawn|posix_spawnp)\s*\(")
GAME_ASSETS = re.compile(r"mplus|tetsubin|brassfern|sound/(bgm|se)\b", re.IGNORECASE)
DESIGN_NUMBER = re.compile(r"(?<![\w.])(640|1136|568)(?:\.0*)?f?(?![\w.])")
DESIGN_HOME = "engine/core/design_size.h"
DESIGN_DEFINITION = re.compile(r"constexpr\s+float\s+kDesign(Width|Height)\s*=")
INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')


def strip_comments_and_strings(text):
    """Blanks out comments and string/char literals, keeping line breaks."""
    out = []
    i, n = 0, len(text)
    while i < n:
        c = text[i]
        if text.startswith("//", i):
            j = text.find("\n", i)
            j = n if j < 0 else j
            i = j
        elif text.startswith("/*", i):
            j = text.find("*/", i + 2)
            j = n if j < 0 else j + 2
            out.append("\n" * text.count("\n", i, j))
            i = j
        elif text.startswith('R"', i) and (i == 0 or not (text[i - 1].isalnum() or text[i - 1] == "_")):
            k = text.find("(", i)
            delim = ")" + text[i + 2:k] + '"'
            j = text.find(delim, k)
            j = n if j < 0 else j + len(delim)
            out.append('""' + "\n" * text.count("\n", i, j))
            i = j
        elif c in "\"'":
            j = i + 1
            while j < n and text[j] != c and text[j] != "\n":
                j += 2 if text[j] == "\\" else 1
            out.append(c + c)
            i = j + 1
        else:
            out.append(c)
            i += 1
    return "".join(out)


def is_include_line(line):
    return INCLUDE.match(line) is not None


def source_files(root):
    for top in SOURCE_DIRS:
        base = os.path.join(root, top)
        for folder, _, names in os.walk(base):
            for name in sorted(names):
                if name.endswith(CPP_SUFFIXES):
                    path = os.path.join(folder, name)
                    yield os.path.relpath(path, root).replace(os.sep, "/")


def game_folder(rel):
    """'game/lending/Gang.cpp' -> 'lending'; None outside game/."""
    parts = rel.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "game" else None


def engine_module(rel):
    """'engine/render/texture.cpp' -> 'render'; None outside engine/ or for a file at its top."""
    parts = rel.split("/")
    return parts[1] if len(parts) > 2 and parts[0] == "engine" else None


def engine_order_break(rel, module, header):
    """What an include of `header` from `rel` (in engine module `module`,
    None outside engine/) breaks of the engine's order, or None."""
    m = ENGINE_HEADER.match(header)
    if not m:
        return None
    target = m.group(1)
    if INTERNAL_HEADER.search(header) and target != module:
        return "includes %s, internal to engine/%s/" % (header, target)
    if module is None or target == module:
        return None
    if module not in ENGINE_BELOW:
        return None  # reported once per file
    if target not in ENGINE_BELOW[module]:
        return "%s/ includes %s (not below it)" % (module, header)
    return None


def find_cycle(graph):
    """One cycle of the directed graph {node: set(nodes)} as a list, or None."""
    state = {}

    def visit(node, path):
        state[node] = 1
        path.append(node)
        for nxt in sorted(graph.get(node, ())):
            if state.get(nxt) == 1:
                return path[path.index(nxt):] + [nxt]
            if nxt not in state:
                found = visit(nxt, path)
                if found:
                    return found
        path.pop()
        state[node] = 2
        return None

    for node in sorted(graph):
        if node not in state:
            found = visit(node, [])
            if found:
                return found
    return None


def check(root):
    breaks = []
    screen_edges = {}  # (from, to) -> first place
    for rel in source_files(root):
        with open(os.path.join(root, rel), encoding="utf-8", errors="replace") as f:
            text = f.read()
        raw_lines = text.split("\n")
        code_lines = strip_comments_and_strings(text).split("\n")
        in_engine = rel.startswith("engine/")
        in_render = rel.startswith("engine/render/")
        # backend.h is the seam the rest of the engine sees; only the .cpp
        # files behind it may name the system.
        in_platform_impl = rel.startswith("engine/platform/") and not rel.endswith(".h")
        folder = game_folder(rel)
        module = engine_module(rel)
        if module is not None and module not in ENGINE_BELOW:
            breaks.append(("%s:1" % rel, "engine-order", "engine/%s/ is not in the engine's module order" % module))

        for number, raw in enumerate(raw_lines, 1):
            where = "%s:%d" % (rel, number)
            m = INCLUDE.match(raw)
            if m:
                header = m.group(2)
                if in_engine and (header.startswith("game/") or header.startswith("demo/")):
                    breaks.append((where, "engine-alone", "includes " + header))
                order = engine_order_break(rel, module, header) if m.group(1) == '"' else None
                if order:
                    breaks.append((where, "engine-order", order))
                if RAW_GL_HEADER.match(header) and not header.startswith("EGL/") and not in_render:
                    breaks.append((where, "raw-gl", "includes " + header))
                if SYSTEM_HEADER.match(header) and not in_platform_impl:
                    breaks.append((where, "platform-only", "includes " + header))
                if folder and m.group(1) == '"':
                    target = header.split("/")[0]
                    if target in ("engine",) or target not in GAME_RANK:
                        pass
                    elif GAME_RANK[target] < GAME_RANK[folder]:
                        breaks.append((where, "game-order", "%s/ includes %s (upwards)" % (folder, header)))
                    elif folder in SCREENS and target in SCREENS and target != folder:
                        screen_edges.setdefault((folder, target), where)
                    elif folder not in SCREENS and target == folder:
                        pass
                    elif GAME_RANK[target] == GAME_RANK[folder] and target != folder:
                        breaks.append((where, "game-order", "%s/ includes %s (sideways)" % (folder, header)))
                if in_engine and GAME_ASSETS.search(header):
                    breaks.append((where, "no-game-asset", "includes " + header))
                continue

            code = code_lines[number - 1] if number - 1 < len(code_lines) else ""
            if not in_render and GL_CALL.search(code):
                breaks.append((where, "raw-gl", "calls " + GL_CALL.search(code).group(0).rstrip("( ")))
            if not in_platform_impl and PROCESS_CALL.search(code):
                breaks.append((where, "platform-only", "calls " + PROCESS_CALL.search(code).group(1)))
            if in_engine:
                # Asset names live in strings, so read the raw line, minus comments.
                raw_code = raw.split("//")[0]
                hit = GAME_ASSETS.search(raw_code)
                if hit:
                    breaks.append((where, "no-game-asset", "names " + hit.group(0)))
            number_hit = DESIGN_NUMBER.search(code)
            if number_hit and not (rel == DESIGN_HOME and DESIGN_DEFINITION.search(code)):
                breaks.append((where, "design-size", "writes " + number_hit.group(1)))

    graph = {}
    for (a, b) in screen_edges:
        graph.setdefault(a, set()).add(b)
    cycle = find_cycle(graph)
    if cycle:
        places = ", ".join(screen_edges[(cycle[i], cycle[i + 1])] for i in range(len(cycle) - 1))
        breaks.append((places, "game-order", "screens include each other: " + " -> ".join(cycle)))
    return breaks


def main(argv):
    root = argv[1] if len(argv) > 1 else os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
    breaks = check(root)
    for where, rule, what in breaks:
        print("%s: %s: %s" % (where, rule, what))
    if breaks:
        print("check_layers: %d break(s) of the layering rules (see tools/check_layers.py)" % len(breaks))
        return 1
    print("check_layers: the layering holds")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
