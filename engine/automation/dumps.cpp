// dumps.cpp - the scene tree, store and audio as JSON, and the frame as PNG.
#include "engine/automation/dumps.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <set>
#include <vector>

#include "engine/audio/audio.h"
#include "engine/automation/inspect.h"
#include "engine/automation/node_search.h"
#include "engine/core/image.h"
#include "engine/core/json.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/events.h"
#include "engine/scene/sprite.h"
#include "engine/store/store.h"
#include "engine/text/label.h"

namespace bf {

namespace {

std::string JsonVec(Vec2 v) { return "[" + JsonNumber(v.x) + "," + JsonNumber(v.y) + "]"; }

// Writes the node and, by recursion, its whole subtree as nested objects, hidden and fully
// transparent nodes included; DumpShown is the one that filters. `n` must not be null, so callers
// test the roots first.
std::string DumpNode(Node* n) {
    Director& d = Director::shared();
    std::string s = "{";
    s += "\"type\":" + JsonString(n->typeName());
    s += ",\"name\":" + JsonString(n->getName());
    s += ",\"tag\":" + std::to_string(n->getTag());
    s += ",\"z\":" + std::to_string(n->getLocalZOrder());
    s += ",\"pos\":" + JsonVec(n->getPosition());
    // This is the node's anchor point on screen, while "centre" is the middle of its box. The two
    // differ whenever the anchor is off the middle, for example at a corner.
    s += ",\"world\":" + JsonVec(d.worldToCentred(n->convertToWorldSpace(n->getAnchorPointInPoints())));
    // The middle of the node's box on screen: where a tap at it lands.
    s += ",\"centre\":" + JsonVec(CentreOf(n));
    s += ",\"size\":" + JsonVec(Vec2(n->getContentSize().width, n->getContentSize().height));
    s += ",\"scale\":" + JsonVec(Vec2(n->getScaleX(), n->getScaleY()));
    s += ",\"rotation\":" + JsonNumber(n->getRotation());
    s += std::string(",\"visible\":") + (n->isVisible() ? "true" : "false");
    s += ",\"opacity\":" + std::to_string(n->getOpacity());
    const Color3B c = n->getColor();
    s += ",\"color\":[" + std::to_string(c.r) + "," + std::to_string(c.g) + "," + std::to_string(c.b) + "]";
    // The keys "text", "image" and "enabled" appear only on nodes that have them, so a missing key
    // means "does not apply" and not "empty" or "false".
    if (auto* l = dynamic_cast<Label*>(n)) s += ",\"text\":" + JsonString(l->getString());
    if (auto* sp = dynamic_cast<Sprite*>(n)) s += ",\"image\":" + JsonString(sp->getImageName());
    bool enabled = true;
    if (ReportsEnabled(n, &enabled)) s += std::string(",\"enabled\":") + (enabled ? "true" : "false");
    s += ",\"children\":[";
    bool first = true;
    for (Node* c2 : n->getChildren()) {
        if (!first) s += ",";
        first = false;
        s += DumpNode(c2);
    }
    s += "]}";
    return s;
}

// Every class name in the subtree, shown or not.
void CollectTypes(Node* n, std::set<std::string>* types) {
    // The set drops repeats and keeps the names sorted, so the list in the dump doesn't depend on
    // the order of the tree.
    types->insert(n->typeName());
    for (Node* c : n->getChildren()) CollectTypes(c, types);
}

// A label whose own opacity is 0 still shows the letters faded in on their own.
bool LabelShowsLetters(Node* label) {
    // Looks at direct children only, and one letter that is both visible and not fully transparent
    // is enough.
    for (Node* letter : label->getChildren())
        if (letter->isVisible() && letter->getOpacity() > 0) return true;
    return false;
}

// Appends the shown nodes under `n` (itself first) to `out` as VIEWNODEs.
// `reached` says a tap on the parent already reaches a touch target.
void DumpShown(Node* n, int parent, bool reached, const std::vector<Node*>& listeners, std::string* out, int* count) {
    // Returning here leaves out the whole subtree, not just this node, and comes before the count
    // moves, so skipped nodes use up no index.
    if (!n->isVisible()) return;
    auto* label = dynamic_cast<Label*>(n);
    // Full transparency also cuts off the children, whatever their own opacity. The exception is a
    // label with letters showing, which must stay in the dump for its text to be seen.
    if (n->getOpacity() == 0 && !(label && LabelShowsLetters(n))) return;
    bool enabled = true;
    const bool widget = ReportsEnabled(n, &enabled);
    // A node counts as touchable in three ways: a parent already is, it is an enabled widget that
    // takes touches, or it is among the listeners. The result is passed down as `reached`, so the
    // label inside an enabled button reports true as well.
    const bool touch = reached || (widget && enabled && IsTouchTarget(n)) ||
        std::find(listeners.begin(), listeners.end(), n) != listeners.end();
    // The index is taken before the children are visited, so it equals the node's place in the
    // "nodes" array and a parent precedes its children. If root 0 has child 1, which has child 2,
    // the root's next child is 3 with parent 0.
    const int index = (*count)++;
    if (index > 0) *out += ",";
    *out += "{\"type\":" + JsonString(n->typeName());
    *out += ",\"parent\":" + std::to_string(parent);
    *out += ",\"centre\":" + JsonVec(CentreOf(n));
    *out += ",\"size\":" + JsonVec(Vec2(n->getContentSize().width, n->getContentSize().height));
    *out += std::string(",\"touch\":") + (touch ? "true" : "false");
    if (label) *out += ",\"text\":" + JsonString(label->getString());
    if (auto* sp = dynamic_cast<Sprite*>(n)) *out += ",\"image\":" + JsonString(sp->getImageName());
    if (widget) *out += std::string(",\"enabled\":") + (enabled ? "true" : "false");
    if (auto* timer = dynamic_cast<ProgressTimer*>(n)) *out += ",\"percent\":" + JsonNumber(timer->getPercentage());
    *out += "}";
    if (label) return;  // its letters are its text
    for (Node* c : n->getChildren()) DumpShown(c, index, touch, listeners, out, count);
}

// The opening both scene dumps share: the scene stack and the visible size.
std::string OpenWithStackAndSize() {
    Director& d = Director::shared();
    std::string s = "{\"stack\":[";
    bool first = true;
    for (Scene* sc : d.getSceneStack()) {
        if (!first) s += ",";
        first = false;
        s += JsonString(sc->typeName());
    }
    s += "],\"size\":" + JsonVec(Vec2(d.getVisibleSize().width, d.getVisibleSize().height));
    // The outer object is still open here: callers add further keys, each with a leading comma,
    // and the closing brace.
    return s;
}

}  // namespace

std::string DumpTreeJson() {
    Director& d = Director::shared();
    std::string s = OpenWithStackAndSize();
    s += ",\"running\":";
    // Without a running scene or an overlay the key stays and holds null, so the shape of the dump
    // is constant.
    s += d.getRunningScene() ? DumpNode(d.getRunningScene()) : "null";
    s += ",\"overlay\":";
    s += d.getOverlay() ? DumpNode(d.getOverlay()) : "null";
    s += "}";
    return s;
}

std::string DumpViewJson() {
    Director& d = Director::shared();
    std::string s = OpenWithStackAndSize();
    // Scene first, overlay second, and either may be null. The types are gathered from the full
    // trees, so a class can be listed there although none of its nodes is shown below.
    Node* roots[] = {d.getRunningScene(), d.getOverlay()};
    std::set<std::string> types;
    for (Node* r : roots)
        if (r) CollectTypes(r, &types);
    s += ",\"types\":[";
    bool first = true;
    for (const std::string& t : types) {
        if (!first) s += ",";
        first = false;
        s += JsonString(t);
    }
    s += "],\"nodes\":[";
    const std::vector<Node*> listeners = EventDispatcher::shared().touchableNodesInOrder();
    // One counter serves both roots, which keeps the indices continuous. If the scene lists 5
    // nodes, 0 to 4, a shown overlay starts at 5, again with parent -1.
    int count = 0;
    for (Node* r : roots)
        if (r) DumpShown(r, -1, false, listeners, &s, &count);
    return s + "]}";
}

std::string DumpStoreJson() {
    std::string s = "{";
    bool first = true;
    for (const Store::Entry& e : Store::shared().entries()) {
        if (!first) s += ",";
        first = false;
        s += JsonString(e.key) + ":";
        switch (e.kind) {
            case Store::Entry::Bool:
                // The store holds text; "1" and "true" count as true, anything else as false.
                s += (e.text == "1" || e.text == "true") ? "true" : "false";
                break;
            case Store::Entry::Int:
                // Numbers go out unquoted exactly as stored, here and for floats, so the text must
                // already be a valid JSON number.
                s += e.text;
                break;
            case Store::Entry::Float:
                s += e.text;
                break;
            case Store::Entry::String:
                s += JsonString(e.text);
                break;
        }
    }
    return s + "}";
}

std::string DumpAudioJson() {
    const Audio::MusicState m = Audio::shared().musicState();
    std::string s = "{\"music\":{";
    s += "\"file\":" + JsonString(m.file);
    s += std::string(",\"playing\":") + (m.playing ? "true" : "false");
    s += std::string(",\"looping\":") + (m.looping ? "true" : "false");
    s += std::string(",\"paused\":") + (m.paused ? "true" : "false");
    s += ",\"volume\":" + JsonNumber(m.volume);
    s += ",\"fade\":" + JsonNumber(m.fade);
    s += ",\"sounding\":" + JsonString(m.sounding);
    s += "},\"effectVolume\":" + JsonNumber(Audio::shared().effectVolume());
    s += ",\"effects\":[";
    bool first = true;
    // Taking the list also empties it, so this dump changes the player's bookkeeping: a second
    // dump straight after has no "effects". Each start is reported once.
    for (const Audio::EffectStart& e : Audio::shared().takeEffectsStarted()) {
        if (!first) s += ",";
        first = false;
        s += "{\"file\":" + JsonString(e.file) + ",\"handle\":" + std::to_string(e.handle);
        s += std::string(",\"joined\":") + (e.joined ? "true" : "false") + "}";
    }
    s += "],\"voices\":[";
    first = true;
    // Reading the voices clears nothing, so a long sound shows up in each dump while it lasts. A
    // voice carries the handle of the start that made it: if start 7 makes a voice and start 8
    // joins it, "effects" lists 7 and 8 but "voices" only 7.
    for (const Audio::Voice& v : Audio::shared().voices()) {
        if (!first) s += ",";
        first = false;
        s += "{\"file\":" + JsonString(v.file) + ",\"handle\":" + std::to_string(v.handle) +
            ",\"age\":" + JsonNumber(v.age) + "}";
    }
    return s + "]}";
}

std::string DumpStatsJson() {
    Director& d = Director::shared();
    // With drawing switched off the last frame's numbers would be out of date, so one frame is
    // drawn for them. With drawing on, the last drawn frame is reported as it is.
    if (!d.isDrawing()) d.drawScene();
    const RenderStats& r = Renderer::shared().lastFrameStats();
    // Guards the two divisions below against a frame with no screen area. Overdraw is pixels drawn
    // per screen pixel: 1843200 pixels on a 1280x720 screen of 921600 give 2.
    const double screen = r.screenPixels > 0 ? r.screenPixels : 1;
    std::string s = "{\"drawCalls\":" + std::to_string(r.drawCalls);
    s += ",\"quads\":" + std::to_string(r.quads);
    s += ",\"vertices\":" + std::to_string(r.vertices);
    s += ",\"pixels\":" + JsonNumber(std::round(r.pixels));
    s += ",\"blendedPixels\":" + JsonNumber(std::round(r.blendedPixels));
    s += ",\"screenPixels\":" + JsonNumber(r.screenPixels);
    s += ",\"overdraw\":" + JsonNumber(r.pixels / screen);
    s += ",\"blendedOverdraw\":" + JsonNumber(r.blendedPixels / screen);
    s += ",\"dimmersTakenIn\":" + std::to_string(r.dimmersTakenIn);
    s += ",\"occluders\":" + std::to_string(r.occluders);
    s += ",\"occludedPixels\":" + JsonNumber(std::round(r.occludedPixels));
    s += ",\"stateChanges\":" + std::to_string(r.stateChanges);
    s += ",\"bufferUploads\":" + std::to_string(r.bufferUploads);
    s += ",\"bufferBytes\":" + JsonNumber(r.bufferBytes);
    s += ",\"textureUploads\":" + std::to_string(r.textureUploads);
    s += std::string(",\"drawing\":") + (d.isDrawing() ? "true" : "false");
    return s + "}";
}

bool WriteScreenshot(const std::string& path, std::string* error) {
    // Tested before any drawing, since without a GL context there is no frame to read back.
    if (!Renderer::shared().hasGL()) {
        *error = "screenshot needs a GL context";
        return false;
    }
    // Draws afresh so that the picture shows the scene as it stands now, even when frames run
    // without drawing.
    Director::shared().drawScene();
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    if (!Renderer::shared().readPixels(&rgba, &w, &h)) {
        *error = "could not read the frame";
        return false;
    }
    // The writer's reason goes into its own string so that the message can put the path in front
    // of it.
    std::string why;
    if (!WritePng(path, rgba.data(), w, h, &why)) {
        *error = "screenshot: cannot write '" + path + "': " + why;
        return false;
    }
    return true;
}

}  // namespace bf
