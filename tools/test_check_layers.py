#!/usr/bin/env python3
"""test_check_layers.py - the layering check on small fixture trees: a tree
that keeps every rule passes, and each one-file break makes it fail with the
rule's name. The trees are made in a scratch folder under the working folder
(ctest runs it in the build tree) and removed afterwards.

    tools/test_check_layers.py
"""

import os
import sys
import tempfile

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import check_layers  # noqa: E402

# A tree that keeps every rule.
CLEAN = {
    "engine/core/design_size.h": "constexpr float kDesignWidth = 640.0f;\nconstexpr float kDesignHeight = 1136.0f;\n",
    "engine/render/renderer.cpp": '#include <GLES2/gl2.h>\nvoid f() { glEnable(1); }\n',
    "engine/platform/backend_sdl.cpp": '#include <SDL.h>\n#include <spawn.h>\nvoid g() { posix_spawnp(0); }\n',
    "engine/platform/backend.h": "// opens a window (SDL behind it)\nstruct Backend {};\n",
    "engine/core/files.cpp": '// resources such as "fonts/x.ttf" are handed in by the game\nint a = 6400;\n',
    "game/app/main.cpp": '#include "office/OfficeScene.h"\n#include "ui/UILayer.h"\n',
    "game/office/OfficeScene.cpp": '#include "lending/TownScene.h"\n#include "ui/UILayer.h"\n',
    "game/lending/TownScene.cpp": '#include "ui/UILayer.h"\n#include "platform/AdUtils.h"\n',
    "game/ui/UILayer.cpp": '#include "platform/AdUtils.h"\n#include "state/SaveData.h"\n'
                           'const char* kFont = "fonts/mplus-2p-black.ttf";\n',
    "game/platform/AdUtils.cpp": '#include "state/SaveData.h"\n#include "engine/core/base.h"\n',
    "game/state/SaveData.cpp": '#include "state/Singleton.h"\n#include "engine/store/store.h"\n',
    "demo/demo.cpp": '#include "engine/scene/director.h"\n',
    "engine/store/store.cpp": '#include "engine/core/files.h"\n',
    "engine/audio/audio.h": '#include "engine/platform/backend.h"\n',
    "engine/platform/backend_null.cpp": '#include "engine/platform/backend.h"\n'
                                        '#include "engine/platform/backend_internal.h"\n',
    "engine/render/renderer_batch.cpp": '#include "engine/render/renderer_internal.h"\n',
    "engine/scene/sprite.cpp": '#include "engine/render/renderer.h"\n#include "engine/scene/node.h"\n',
    "engine/text/label.h": '#include "engine/scene/sprite.h"\n',
    "engine/ui/widgets.cpp": '#include "engine/text/label.h"\n#include "engine/render/renderer.h"\n',
    "engine/automation/session.cpp": '#include "engine/ui/widgets.h"\n#include "engine/store/store.h"\n'
                                     '#include "engine/audio/audio.h"\n#include "engine/platform/backend.h"\n',
}

# One file changed or added per case, and the rule it must trip.
BREAKS = [
    ("game-order", "game/state/SaveData.cpp", '#include "ui/UILayer.h"\n'),
    ("game-order", "game/ui/UILayer.cpp", '#include "office/OfficeScene.h"\n'),
    ("game-order", "game/platform/AdUtils.cpp", '#include "ui/Popup.h"\n'),
    ("game-order", "game/lending/TownScene.cpp", '#include "office/OfficeScene.h"\n'),
    ("game-order", "game/lending/TownScene.cpp", '#include "app/AppDelegate.h"\n'),
    ("engine-alone", "engine/core/files.cpp", '#include "game/state/SaveData.h"\n'),
    ("engine-alone", "engine/core/files.cpp", '#include "demo/demo.h"\n'),
    ("engine-order", "engine/core/files.cpp", '#include "engine/store/store.h"\n'),
    ("engine-order", "engine/store/store.cpp", '#include "engine/scene/director.h"\n'),
    ("engine-order", "engine/platform/backend_sdl.cpp", '#include "engine/render/renderer.h"\n'),
    ("engine-order", "engine/audio/audio.cpp", '#include "engine/render/renderer.h"\n'),
    ("engine-order", "engine/render/renderer.cpp", '#include "engine/scene/node.h"\n'),
    ("engine-order", "engine/render/renderer.cpp", '#include "engine/platform/backend.h"\n'),
    ("engine-order", "engine/scene/sprite_frame.cpp", '#include "engine/automation/inspect.h"\n'),
    ("engine-order", "engine/scene/sprite.cpp", '#include "engine/text/label.h"\n'),
    ("engine-order", "engine/text/label.h", '#include "engine/ui/widgets.h"\n'),
    ("engine-order", "engine/ui/widgets.cpp", '#include "engine/automation/session.h"\n'),
    ("engine-order", "engine/scene/node.cpp", '#include "engine/render/renderer_internal.h"\n'),
    ("engine-order", "game/app/main.cpp", '#include "engine/platform/backend_internal.h"\n'),
    ("engine-order", "engine/physics/body.cpp", '#include "engine/core/base.h"\n'),
    ("raw-gl", "engine/ui/widgets.cpp", "#include <GLES2/gl2.h>\n"),
    ("raw-gl", "engine/ui/widgets.cpp", "void s() { glScissor(0, 0, 1, 1); }\n"),
    ("raw-gl", "game/ui/Popup.cpp", "void s() { glClear(0); }\n"),
    ("platform-only", "engine/automation/session.cpp", "#include <SDL2/SDL.h>\n"),
    ("platform-only", "engine/platform/backend.h", "#include <SDL.h>\n"),
    ("platform-only", "game/platform/Desktop.cpp", "#include <sys/wait.h>\n"),
    ("platform-only", "game/platform/Desktop.cpp", "#include <EGL/egl.h>\n"),
    ("platform-only", "game/platform/Desktop.cpp", 'void o() { std::system("xdg-open x"); }\n'),
    ("platform-only", "engine/core/files.cpp", "int p() { return fork(); }\n"),
    ("platform-only", "engine/core/files.cpp", 'void q() { popen("ls", "r"); }\n'),
    ("no-game-asset", "engine/text/label.cpp", 'const char* f = "fonts/mplus-2p-bold.ttf";\n'),
    ("no-game-asset", "engine/core/log.cpp", 'const char* tag = "[brassfern] ";\n'),
    ("no-game-asset", "engine/audio/audio.cpp", 'const char* dir = "sound/se/";\n'),
    ("no-game-asset", "engine/core/files.cpp", 'const char* f = "tetsubinGothic.ttf";\n'),
    ("design-size", "engine/render/renderer.cpp", "void o() { ortho(640, 1136); }\n"),
    ("design-size", "game/ui/ScreenAspect.cpp", "constexpr float kHalf = 568.0f;\n"),
    ("design-size", "engine/scene/director.h", "Size frame{640, 1136};\n"),
]


def write_tree(root, files):
    for rel, text in files.items():
        path = os.path.join(root, rel)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "w", encoding="utf-8") as f:
            f.write(text)


def rules_broken(files):
    with tempfile.TemporaryDirectory(prefix="check-layers-", dir=os.getcwd()) as root:
        write_tree(root, files)
        return {rule for _, rule, _ in check_layers.check(root)}


def main():
    failures = []
    clean = rules_broken(CLEAN)
    if clean:
        failures.append("the clean tree breaks %s" % sorted(clean))
    for rule, rel, line in BREAKS:
        files = dict(CLEAN)
        files[rel] = files.get(rel, "") + line
        broken = rules_broken(files)
        if broken != {rule}:
            failures.append("%s += %r: expected only %s, got %s" % (rel, line.strip(), rule, sorted(broken)))
    for f in failures:
        print("FAIL: " + f)
    print("test_check_layers: %d case(s), %d failure(s)" % (len(BREAKS) + 1, len(failures)))
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
