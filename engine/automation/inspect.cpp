// inspect.cpp - enabled states, touch targets and asset loading by name
// (pictures, sprite sheets, fonts, sounds, shaders, and what a module adds).
#include "engine/automation/inspect.h"

#include <map>

#include "engine/audio/audio.h"
#include "engine/core/files.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"
#include "engine/scene/sprite_frame.h"
#include "engine/text/font_atlas.h"
#include "engine/ui/menu.h"
#include "engine/ui/widgets.h"

namespace bf {

// Tries the widget classes in turn and answers from the first that fits. A false result leaves
// *enabled unwritten, so callers must test the return value before reading it.
bool ReportsEnabled(Node* node, bool* enabled) {
    if (auto* item = dynamic_cast<MenuItem*>(node)) {
        *enabled = item->isEnabled();
        // A menu item reports its own flag alone; the state of its menu is looked at in
        // IsTouchTarget.
        return true;
    }
    // Buttons and sliders (any widget with an enabled state).
    if (auto* button = dynamic_cast<Button*>(node)) {
        *enabled = button->isEnabled() && button->isTouchEnabled();
        // A button counts as enabled only while it also takes touches, so either switch being off
        // gives false.
        return true;
    }
    if (auto* slider = dynamic_cast<Slider*>(node)) {
        *enabled = slider->isEnabled() && slider->isTouchEnabled();
        return true;
    }
    return false;
}

// A disabled button or slider still counts as a target here; its state is what ReportsEnabled
// tells.
bool IsTouchTarget(Node* node) {
    // A button or slider holds its own listener: a tap on its title reaches it.
    if (dynamic_cast<Button*>(node) || dynamic_cast<Slider*>(node)) return true;
    auto* item = dynamic_cast<MenuItem*>(node);
    if (!item) return false;
    // Only the direct parent is looked at: an item wrapped in another node inside the menu gives
    // false.
    auto* menu = dynamic_cast<Menu*>(item->getParent());
    return menu && menu->isEnabled();
}

// The map is a function-local static, built on first use, so a module may register a loader even
// during static initialisation.
static std::map<std::string, std::function<bool(const std::string&, std::string*)>>& Loaders() {
    static std::map<std::string, std::function<bool(const std::string&, std::string*)>> loaders;
    return loaders;
}

// The key includes the dot, as Extension returns it. Registering an extension again replaces the
// earlier loader.
void SetAssetLoader(const std::string& extension, std::function<bool(const std::string&, std::string*)> loader) {
    Loaders()[extension] = std::move(loader);
}

// Takes the part from the last dot on, dot included: "a.b.png" gives ".png". Letter case is kept.
static std::string Extension(const std::string& name) {
    const size_t dot = name.rfind('.');
    return dot == std::string::npos ? "" : name.substr(dot);
}

bool LoadAsset(const std::string& name, std::string* error) {
    const std::string ext = Extension(name);
    // Registered loaders come first, so a module can take over a built-in extension. Such a loader
    // gets the name before the existence check below and must report a missing file itself.
    auto custom = Loaders().find(ext);
    if (custom != Loaders().end()) return custom->second(name, error);
    if (ext == ".plist") {
        std::string why;
        if (SpriteFrameCache::shared().addSpriteFramesWithFile(name, &why)) return true;
        *error = why;
        return false;
    }
    // Checked ahead of the built-in kinds below, so that a missing file is told apart from one
    // that does not decode or open.
    if (files::fullPath(name).empty()) {
        *error = "asset '" + name + "' not found";
        return false;
    }
    if (ext == ".png" || ext == ".jpg") {
        if (!TextureCache::shared().addImage(name)) {
            *error = "picture '" + name + "' cannot be decoded";
            return false;
        }
        return true;
    }
    if (ext == ".ttf" || ext == ".otf" || ext == ".ttc") {
        if (!font_atlas::faceFor(name)) {
            *error = "font '" + name + "' cannot be opened";
            return false;
        }
        return true;
    }
    if (ext == ".mp3" || ext == ".ogg" || ext == ".wav") {
        // Success here means the file was found and handed to preload; no result of the preload is
        // read.
        Audio::shared().preload(name);
        return true;
    }
    if (ext == ".vsh" || ext == ".fsh") {
        // Both extensions are four characters long, so "blur.vsh" and "blur.fsh" both give "blur"
        // and load the same pair. Naming either half builds the whole program.
        const std::string stem = name.substr(0, name.size() - 4);
        std::string log;
        ShaderProgram* p = ShaderProgram::createFromFiles(stem + ".vsh", stem + ".fsh", &log);
        if (!p) {
            *error = "shader '" + name + "' failed: " + log;
            return false;
        }
        return true;
    }
    *error = "no loader for '" + name + "'";
    return false;
}

}  // namespace bf
