// sprite_frame.cpp - sheet parsing (XML property lists), the frame cache,
// sprites from frames, frame animations and the sprite batch node.
#include "engine/scene/sprite_frame.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <typeinfo>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/texture_cache.h"

namespace bf {

// ---------------------------------------------------------------------------
// A minimal XML property-list reader: dict, array, key, string, integer,
// real, true, false. Enough for sprite sheets; anything else is an error.
// ---------------------------------------------------------------------------

namespace {

// Deepest nesting accepted, so a hostile file cannot exhaust the stack.
constexpr int kMaxPlistDepth = 32;

// One node of the parsed tree. `kind` tells which field counts: `text` for String, `number` for
// Number (`text` keeps its source digits), `flag` for Bool. Parents own their children, so
// dropping the root frees the whole tree, and pointers from get() are good only while the root
// lives.
struct PValue {
    enum Kind { String, Number, Bool, Dict, Array } kind = String;
    std::string text;
    double number = 0;
    bool flag = false;
    std::vector<std::pair<std::string, std::unique_ptr<PValue>>> dict;
    std::vector<std::unique_ptr<PValue>> array;

    // Linear search, and the first of two equal keys wins. On a node that is not a Dict the list
    // is empty, so the answer is null; callers can look inside "metadata" without checking its
    // kind first.
    const PValue* get(const std::string& key) const {
        for (const auto& kv : dict)
            if (kv.first == key) return kv.second.get();
        return nullptr;
    }
};

// Recursive-descent reader with one cursor, `pos_`, that only moves forward, so a reader parses
// its text once. It keeps a reference to the string, which must outlive it; the tree returned by
// parse() holds copies and does not need the text.
class PlistReader {
public:
    explicit PlistReader(const std::string& s) : s_(s) {}

    // Parses the document; null with *error on failure.
    std::unique_ptr<PValue> parse(std::string* error) {
        std::string tag;
        // Skip the prolog and doctype up to <plist ...>.
        while (true) {
            if (!nextTag(&tag)) return fail("no <plist> element", error);
            // A prefix test, because the tag's inside still carries its attributes, such as a
            // version, after the word.
            if (tag.rfind("plist", 0) == 0) break;
        }
        // Reading stops after this one value. Whatever follows it, the closing tag of the plist
        // included, is not looked at.
        auto v = value(0, error);
        return v;
    }

private:
    std::unique_ptr<PValue> fail(const std::string& why, std::string* error) {
        // Only an empty `*error` is filled, so the first and innermost reason survives while the
        // nested calls unwind. Callers therefore pass in an empty string. The offset is where the
        // cursor stood, just after the last tag or text taken.
        if (error && error->empty()) *error = why + " (near byte " + std::to_string(pos_) + ")";
        return nullptr;
    }
    void skipSpace() {
        while (pos_ < s_.size() && std::isspace(static_cast<unsigned char>(s_[pos_]))) ++pos_;
    }
    // Reads the next tag's inside (without < >), skipping comments and <? ?>/<! >.
    bool nextTag(std::string* tag) {
        while (true) {
            const size_t lt = s_.find('<', pos_);
            if (lt == std::string::npos) return false;
            if (s_.compare(lt, 4, "<!--") == 0) {
                // Comments are skipped by their own end mark, not by the next '>', since a comment
                // may contain whole tags.
                const size_t end = s_.find("-->", lt);
                if (end == std::string::npos) return false;
                pos_ = end + 3;
                continue;
            }
            const size_t gt = s_.find('>', lt);
            if (gt == std::string::npos) return false;
            pos_ = gt + 1;
            // The index is in range: a '>' was found after `lt`, so at least one more character
            // exists.
            if (s_[lt + 1] == '?' || s_[lt + 1] == '!') continue;
            *tag = s_.substr(lt + 1, gt - lt - 1);
            return true;
        }
    }
    // Text up to the closing tag `name`, with XML entities decoded.
    bool textUntil(const std::string& name, std::string* out) {
        // Searches for the literal closing tag from the cursor and leaves `pos_` behind it. The
        // text between is not parsed for tags, so any markup inside it ends up in the result as
        // plain characters.
        const std::string close = "</" + name + ">";
        const size_t end = s_.find(close, pos_);
        if (end == std::string::npos) return false;
        const std::string raw = s_.substr(pos_, end - pos_);
        pos_ = end + close.size();
        out->clear();
        // One pass, so decoded characters are not decoded again: "&amp;lt;" becomes "&lt;" and
        // stays so.
        for (size_t i = 0; i < raw.size(); ++i) {
            if (raw[i] != '&') {
                out->push_back(raw[i]);
                continue;
            }
            static const std::pair<const char*, char> kEntities[] = {
                {"&lt;", '<'}, {"&gt;", '>'}, {"&amp;", '&'}, {"&quot;", '"'}, {"&apos;", '\''}};
            bool done = false;
            for (const auto& e : kEntities) {
                const size_t n = std::char_traits<char>::length(e.first);
                if (raw.compare(i, n, e.first) == 0) {
                    out->push_back(e.second);
                    // The loop's own ++i adds the last step. In "a&lt;b" the entity starts at 1
                    // and is 4 long: i becomes 4, then 5, which is the 'b'.
                    i += n - 1;
                    done = true;
                    break;
                }
            }
            // An entity outside the table, such as a numeric one, is kept as written: the '&' goes
            // out here and the rest follows as ordinary characters.
            if (!done) out->push_back('&');
        }
        return true;
    }
    std::unique_ptr<PValue> value(int depth, std::string* error) {
        if (depth > kMaxPlistDepth) return fail("nesting too deep", error);
        std::string tag;
        if (!nextTag(&tag)) return fail("value expected", error);
        return valueFromTag(tag, depth, error);
    }
    // Builds the value whose opening tag has already been read. It is separate from value()
    // because an array must read a tag first to see whether it is an element or the end of the
    // array.
    std::unique_ptr<PValue> valueFromTag(std::string tag, int depth, std::string* error) {
        auto v = std::make_unique<PValue>();
        // "true/" and "true /" both come down to "true": the slash goes first, then the space that
        // stood before it.
        bool selfClosed = !tag.empty() && tag.back() == '/';
        if (selfClosed) tag.pop_back();
        while (!tag.empty() && std::isspace(static_cast<unsigned char>(tag.back()))) tag.pop_back();
        if (tag == "true" || tag == "false") {
            v->kind = PValue::Bool;
            v->flag = tag == "true";
            if (!selfClosed) {
                std::string ignored;
                if (!textUntil(tag, &ignored)) return fail("unclosed <" + tag + ">", error);
            }
            return v;
        }
        if (tag == "string" || tag == "integer" || tag == "real") {
            if (!selfClosed && !textUntil(tag, &v->text)) return fail("unclosed <" + tag + ">", error);
            if (tag != "string") {
                v->kind = PValue::Number;
                char* end = nullptr;
                v->number = std::strtod(v->text.c_str(), &end);
                // strtod leaves `end` at the start when it found no number. This also rejects a
                // self-closed <integer/> or <real/>, whose text is empty.
                if (end == v->text.c_str()) return fail("bad number '" + v->text + "'", error);
            }
            return v;
        }
        if (tag == "dict") {
            v->kind = PValue::Dict;
            if (selfClosed) return v;
            while (true) {
                std::string t;
                if (!nextTag(&t)) return fail("unclosed <dict>", error);
                if (t == "/dict") return v;
                // Keys and values must alternate. The value is read by value() right after its
                // key, so a dictionary that ends after a key fails there, as "/dict" is no known
                // type.
                if (t != "key") return fail("<key> expected in <dict>, got <" + t + ">", error);
                std::string key;
                if (!textUntil("key", &key)) return fail("unclosed <key>", error);
                auto child = value(depth + 1, error);
                // The deeper call has already filled in the error, so null is just passed up; the
                // partly built node is freed on the way.
                if (!child) return nullptr;
                v->dict.emplace_back(key, std::move(child));
            }
        }
        if (tag == "array") {
            v->kind = PValue::Array;
            if (selfClosed) return v;
            while (true) {
                std::string t;
                if (!nextTag(&t)) return fail("unclosed <array>", error);
                if (t == "/array") return v;
                auto child = valueFromTag(t, depth + 1, error);
                if (!child) return nullptr;
                v->array.push_back(std::move(child));
            }
        }
        return fail("unexpected <" + tag + ">", error);
    }

    const std::string& s_;
    size_t pos_ = 0;
};

// Reads the numbers of "{{x,y},{w,h}}" or "{x,y}" in order; false unless
// exactly `count` numbers are found.
bool ParseNumbers(const std::string& s, int count, float* out) {
    // Braces, commas and spaces are all mere separators, so the nesting is not checked:
    // "{{2,3},{40,50}}" with count 4 gives 2, 3, 40, 50. On failure `out` may be partly written,
    // so callers must not use it then.
    int n = 0;
    const char* p = s.c_str();
    while (*p) {
        if (*p == '-' || *p == '+' || *p == '.' || std::isdigit(static_cast<unsigned char>(*p))) {
            char* end = nullptr;
            const double d = std::strtod(p, &end);
            if (end == p) return false;
            // Tested before the write, so `out` needs room for `count` numbers and no more.
            if (n >= count) return false;
            out[n++] = float(d);
            p = end;
        } else if (*p == '{' || *p == '}' || *p == ',' || std::isspace(static_cast<unsigned char>(*p))) {
            ++p;
        } else {
            return false;
        }
    }
    return n == count;
}

// Keeps the trailing slash so a file name can be appended directly: "ui/a.plist" gives "ui/", and
// "a.plist" gives an empty string.
std::string DirectoryOf(const std::string& name) {
    const size_t slash = name.rfind('/');
    return slash == std::string::npos ? "" : name.substr(0, slash + 1);
}

}  // namespace

// ---------------------------------------------------------------------------
// SpriteFrame
// ---------------------------------------------------------------------------

SpriteFrame* SpriteFrame::create(Texture2D* texture, const Rect& rect, bool rotated, Vec2 offset, Size originalSize) {
    auto* f = new SpriteFrame();
    f->texture_ = texture;
    f->rect_ = rect;
    f->rotated_ = rotated;
    f->offset_ = offset;
    // A source size that is missing or not positive means an untrimmed picture, so the rectangle's
    // own size is taken. The sheet parser relies on this by passing 0 x 0 when a frame has no
    // source size.
    f->originalSize_ = (originalSize.width > 0 && originalSize.height > 0) ? originalSize : rect.size;
    f->autorelease();
    return f;
}

// ---------------------------------------------------------------------------
// SpriteFrameCache
// ---------------------------------------------------------------------------

SpriteFrameCache& SpriteFrameCache::shared() {
    // Allocated once and never deleted, so the cache does not release its frames during static
    // destruction at exit, when other globals may already be gone.
    static SpriteFrameCache* cache = new SpriteFrameCache();
    return *cache;
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, std::string* error) {
    return addSpriteFramesWithFile(plist, "", error);
}

bool SpriteFrameCache::addSpriteFramesWithFile(const std::string& plist, const std::string& textureFile,
                                               std::string* error) {
    std::string why;
    auto failWith = [&](const std::string& reason) {
        why = "sprite sheet '" + plist + "': " + reason;
        logError("%s", why.c_str());
        if (error) *error = why;
        return false;
    };
    // A sheet is known by its plist name alone. Loading it again succeeds at once without reading
    // the file, even if another texture is given, until removeSpriteFrames() forgets it.
    if (sheets_.count(plist)) return true;
    std::string text;
    if (!files::readFile(plist, &text)) return failWith("not found or unreadable");

    // The texture: given, or named by the metadata (next to the plist).
    std::string textureName = textureFile;
    // This parse serves only to find the texture's name; addSpriteFramesWithText() parses the same
    // text again for the frames.
    if (textureName.empty()) {
        std::string perr;
        PlistReader reader(text);
        auto root = reader.parse(&perr);
        if (!root || root->kind != PValue::Dict) return failWith(perr.empty() ? "root is not a dictionary" : perr);
        const PValue* meta = root->get("metadata");
        const PValue* tex = meta ? meta->get("textureFileName") : nullptr;
        if (!tex) tex = meta ? meta->get("realTextureFileName") : nullptr;
        if (tex && tex->kind == PValue::String && !tex->text.empty())
            textureName = DirectoryOf(plist) + tex->text;
        else {
            // Cuts the six characters of ".plist" and puts the picture's extension there:
            // "ui/a.plist" gives "ui/a.png". A name shorter than six characters is kept whole, so
            // the subtraction cannot wrap around.
            textureName = plist.substr(0, plist.size() - (plist.size() >= 6 ? 6 : 0)) + ".png";
        }
    }
    Texture2D* texture = TextureCache::shared().addImage(textureName);
    if (!texture) return failWith("texture '" + textureName + "' cannot be loaded");
    std::string perr;
    // The callee has already logged its failure, so the message is only handed on here; failWith
    // would log it twice.
    if (!addSpriteFramesWithText(text, texture, plist, &perr)) {
        if (error) *error = perr;
        return false;
    }
    // Marked only after success, so a sheet that failed can be tried again.
    sheets_[plist] = true;
    return true;
}

bool SpriteFrameCache::addSpriteFramesWithText(const std::string& plistText, Texture2D* texture,
                                               const std::string& sourceName, std::string* error) {
    auto failWith = [&](const std::string& reason) {
        const std::string why = "sprite sheet '" + sourceName + "': " + reason;
        logError("%s", why.c_str());
        if (error) *error = why;
        return false;
    };
    if (!texture) return failWith("no texture");
    std::string perr;
    PlistReader reader(plistText);
    auto root = reader.parse(&perr);
    if (!root) return failWith(perr);
    if (root->kind != PValue::Dict) return failWith("root is not a dictionary");
    const PValue* frames = root->get("frames");
    if (!frames || frames->kind != PValue::Dict) return failWith("no \"frames\" dictionary");
    // A sheet without metadata, or without a numeric format, is read as format 2. Formats 2 and 3
    // differ here only in the key names looked up for each frame.
    int format = 2;
    if (const PValue* meta = root->get("metadata"))
        if (const PValue* f = meta->get("format"))
            if (f->kind == PValue::Number) format = int(f->number);
    if (format != 2 && format != 3) return failWith("format " + std::to_string(format) + " is not supported");

    // Parse every frame first, so a bad entry adds nothing.
    std::vector<std::pair<std::string, RefPtr<SpriteFrame>>> parsed;
    const float tw = float(texture->pixelWidth()), th = float(texture->pixelHeight());
    for (const auto& kv : frames->dict) {
        const PValue* d = kv.second.get();
        const std::string& name = kv.first;
        if (d->kind != PValue::Dict) return failWith("frame '" + name + "' is not a dictionary");
        const PValue* frame = d->get(format == 3 ? "textureRect" : "frame");
        const PValue* offset = d->get(format == 3 ? "spriteOffset" : "offset");
        const PValue* rotated = d->get(format == 3 ? "textureRotated" : "rotated");
        const PValue* source = d->get(format == 3 ? "spriteSourceSize" : "sourceSize");
        float r[4], o[2] = {0, 0}, sz[2] = {0, 0};
        if (!frame || frame->kind != PValue::String || !ParseNumbers(frame->text, 4, r))
            return failWith("frame '" + name + "' has no valid rectangle");
        if (offset && (offset->kind != PValue::String || !ParseNumbers(offset->text, 2, o)))
            return failWith("frame '" + name + "' has a bad offset");
        if (source && (source->kind != PValue::String || !ParseNumbers(source->text, 2, sz)))
            return failWith("frame '" + name + "' has a bad source size");
        const bool rot = rotated && rotated->kind == PValue::Bool && rotated->flag;
        // The stored block (turned when rotated) must lie inside the texture.
        const float bw = rot ? r[3] : r[2], bh = rot ? r[2] : r[3];
        // Example: a rotated frame {{10,0},{60,20}} takes up 20 x 60 pixels, so it fits a 32 x 64
        // texture (10 + 20 = 30) although its upright width would reach 70. Half a pixel of slack
        // is allowed at the right and bottom.
        if (r[0] < 0 || r[1] < 0 || r[2] <= 0 || r[3] <= 0 || r[0] + bw > tw + 0.5f || r[1] + bh > th + 0.5f)
            return failWith("frame '" + name + "' lies outside its texture");
        RefPtr<SpriteFrame> f(
            SpriteFrame::create(texture, Rect(r[0], r[1], r[2], r[3]), rot, Vec2(o[0], o[1]), Size(sz[0], sz[1])));
        f->setName(name);
        parsed.emplace_back(name, f);
    }
    // Names already in the cache now give the new frame, and of two equal names in one sheet the
    // later wins. Holders of a reference to an old frame keep that one.
    for (auto& p : parsed) frames_[p.first] = p.second;
    return true;
}

void SpriteFrameCache::addSpriteFrame(SpriteFrame* frame, const std::string& name) {
    if (!frame) return;
    // The name is written into the frame itself, so a frame registered under two names reports the
    // later one, also as the image name of sprites that show it.
    frame->setName(name);
    frames_[name] = frame;
}

bool SpriteFrameCache::addImagesAsOneTexture(const std::vector<std::string>& files, std::string* error) {
    // Rows left to right, a new row when one would grow wider than
    // kMaxPackedWidth, with a transparent gap between pictures so linear
    // filtering at a picture's edge never reads its neighbour.
    constexpr int kGap = 2;
    std::vector<Texture2D*> pictures;
    std::vector<std::pair<int, int>> places;  // top-left corner of each picture
    int width = 0, height = 0, rowX = 0, rowY = 0, rowHeight = 0;
    auto fail = [&](const std::string& why) {
        logError("sprite frames: %s", why.c_str());
        if (error) *error = why;
        return false;
    };
    for (const std::string& file : files) {
        Texture2D* t = TextureCache::shared().addImage(file);
        // The pixels are copied below, so a texture that keeps none in memory cannot be packed. A
        // failure in this loop leaves the frame cache as it was.
        if (!t || t->pixels().empty()) return fail("cannot load '" + file + "' for a packed texture");
        if (t->pixelWidth() > kMaxPackedWidth)
            return fail("'" + file + "' is wider than a packed texture (" + std::to_string(kMaxPackedWidth) + ")");
        // Example: pictures 100 and 50 wide go to x = 0 and 102, making the row 152 wide. If the
        // row is 30 high, the next one starts at y = 32. The first picture of a row gets no gap
        // before it.
        if (rowX > 0 && rowX + kGap + t->pixelWidth() > kMaxPackedWidth) {
            rowY += rowHeight + kGap;
            rowX = rowHeight = 0;
        }
        if (rowX > 0) rowX += kGap;
        pictures.push_back(t);
        places.emplace_back(rowX, rowY);
        rowX += t->pixelWidth();
        rowHeight = std::max(rowHeight, t->pixelHeight());
        width = std::max(width, rowX);
        height = std::max(height, rowY + rowHeight);
    }
    if (pictures.empty()) return true;
    // The width limit serves as the height limit too.
    if (height > kMaxPackedWidth)
        return fail("packed pictures of " + std::to_string(height) + " rows of pixels are too tall");
    // Zero-filled, so gaps and the unused ends of rows are fully transparent.
    std::vector<uint8_t> rgba(size_t(width) * size_t(height) * 4, 0);
    for (size_t i = 0; i < pictures.size(); ++i) {
        const Texture2D* t = pictures[i];
        const size_t row = size_t(t->pixelWidth()) * 4;
        // Copies row by row because the two strides differ. With a packed width of 152, row 1 of a
        // picture placed at (102, 0) starts at pixel 152 + 102 = 254, byte 1016.
        for (int y = 0; y < t->pixelHeight(); ++y)
            std::memcpy(&rgba[(size_t(places[i].second + y) * size_t(width) + size_t(places[i].first)) * 4],
                        &t->pixels()[size_t(y) * row], row);
    }
    Texture2D* packed = Texture2D::createWithPixels(rgba.data(), width, height);
    for (size_t i = 0; i < pictures.size(); ++i) {
        // A name that already has a frame keeps it, and is not marked as packed here. This also
        // covers a file listed twice: the first copy's place is used.
        if (hasSpriteFrame(files[i])) continue;
        const Size size = pictures[i]->contentSize();
        const Rect rect(float(places[i].first), float(places[i].second), size.width, size.height);
        addSpriteFrame(SpriteFrame::create(packed, rect, false, Vec2::zero(), size), files[i]);
        packed_[files[i]] = true;
    }
    // The pictures on their own are let go (sprites showing them keep theirs).
    for (const std::string& file : files) TextureCache::shared().removeTexture(file);
    return true;
}

SpriteFrame* SpriteFrameCache::packedFrame(const std::string& file) const {
    // Names that came only from sheets are not in `packed_`, so a sprite asked for a picture file
    // is not given a sheet's frame that happens to share its name.
    if (packed_.count(file) == 0) return nullptr;
    auto it = frames_.find(file);
    return it != frames_.end() ? it->second.get() : nullptr;
}

SpriteFrame* SpriteFrameCache::getSpriteFrameByName(const std::string& name) {
    auto it = frames_.find(name);
    if (it != frames_.end()) return it->second.get();
    // Warns once per name, so a lookup repeated every frame does not flood the log. Callers get
    // null each time; SetSpriteFrame and SpriteWithFrame accept it.
    if (!reportedMissing_[name]) {
        reportedMissing_[name] = true;
        logWarn("sprite frame '%s' is not in any loaded sheet", name.c_str());
    }
    return nullptr;
}

void SpriteFrameCache::removeSpriteFrames() {
    // These sets belong together. If `sheets_` kept its names, loading a sheet again would report
    // success and add no frames.
    frames_.clear();
    packed_.clear();
    sheets_.clear();
    reportedMissing_.clear();
}

// ---------------------------------------------------------------------------
// Sprites from frames
// ---------------------------------------------------------------------------

bool SetSpriteFrame(Sprite* sprite, SpriteFrame* frame) {
    if (!sprite || !frame) return false;
    // The texture goes first: setTexture may replace the image name with the texture's path and an
    // empty rectangle with the whole texture. The rectangle and the name set below must have the
    // last word.
    if (sprite->getTexture() != frame->getTexture()) sprite->setTexture(frame->getTexture());
    sprite->setTextureRect(frame->getRect(), frame->isRotated(), frame->getOriginalSize(), frame->getOffset());
    sprite->setImageName(frame->getName());
    return true;
}

bool SetSpriteFrame(Sprite* sprite, const std::string& frameName) {
    return SetSpriteFrame(sprite, SpriteFrameCache::shared().getSpriteFrameByName(frameName));
}

bool IsShowingFrame(const Sprite* sprite, const SpriteFrame* frame) {
    if (!sprite || !frame) return false;
    const Rect& a = sprite->getTextureRect();
    const Rect& b = frame->getRect();
    // Compares only which pixels are shown and how they are stored. Offset and original size are
    // left out, so two frames that differ only in trim count as the same.
    return sprite->getTexture() == frame->getTexture() && a.origin == b.origin && a.size == b.size &&
        sprite->isTextureRectRotated() == frame->isRotated();
}

Sprite* SpriteWithFrame(SpriteFrame* frame) {
    Sprite* s = Sprite::create();
    if (frame) SetSpriteFrame(s, frame);
    return s;
}

Sprite* SpriteWithFrameName(const std::string& frameName) {
    Sprite* s = SpriteWithFrame(SpriteFrameCache::shared().getSpriteFrameByName(frameName));
    // Set even when the frame was not found, so a blank sprite still tells in tree dumps which
    // frame was wanted.
    s->setImageName(frameName);
    return s;
}

// ---------------------------------------------------------------------------
// Animation and Animate
// ---------------------------------------------------------------------------

Animation* Animation::createWithSpriteFrames(const std::vector<SpriteFrame*>& frames, float delayPerUnit,
                                             unsigned loops) {
    auto* a = new Animation();
    // Null entries are dropped, so a frame that could not be found shortens the animation instead
    // of leaving a blank step.
    for (SpriteFrame* f : frames)
        if (f) a->frames_.emplace_back(f);
    a->delay_ = std::max(0.0f, delayPerUnit);
    // At least one loop, which keeps the step count in Animate::update() above zero whenever there
    // are frames.
    a->loops_ = std::max(1u, loops);
    a->autorelease();
    return a;
}

// The action lasts for all the loops together, so update()'s t from 0 to 1 spans every pass, not
// one. Without an animation the duration is 0.
Animate::Animate(Animation* a) : ActionInterval(a ? a->getDuration() * float(a->getLoops()) : 0), animation_(a) {}

Animate* Animate::create(Animation* animation) {
    auto* a = new Animate(animation);
    a->autorelease();
    return a;
}

// The copy shares the Animation object, so changes to that show in both actions.
Animate* Animate::clone() const { return create(animation_.get()); }

ActionInterval* Animate::reverse() const {
    if (!animation_) return nullptr;
    std::vector<SpriteFrame*> frames;
    for (auto it = animation_->getFrames().rbegin(); it != animation_->getFrames().rend(); ++it)
        frames.push_back(it->get());
    Animation* back = Animation::createWithSpriteFrames(frames, animation_->getDelayPerUnit(), animation_->getLoops());
    back->setRestoreOriginalFrame(animation_->getRestoreOriginalFrame());
    return create(back);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No step has this index, so the first update() sets a frame whatever the sprite shows now.
    shown_ = -1;
    original_.reset();
    auto* s = dynamic_cast<Sprite*>(target);
    if (!s || !s->getTexture() || !animation_) return;
    // Prefer the animation's own frame the sprite shows (it keeps its trim).
    for (const auto& f : animation_->getFrames())
        if (IsShowingFrame(s, f.get())) {
            original_ = f.get();
            return;
        }
    // The sprite shows something outside the animation, so a frame is made from its present state.
    // It carries the image name along, because SetSpriteFrame writes the frame's name back to the
    // sprite.
    original_ = SpriteFrame::create(s->getTexture(), s->getTextureRect(), s->isTextureRectRotated(), Vec2::zero(),
                                    s->getContentSize());
    original_->setName(s->getImageName());
}

void Animate::stop() {
    auto* s = dynamic_cast<Sprite*>(target_);
    // Covers a run cut short, which never reaches t = 1 in update(). After a full run it sets the
    // same frame once more, with no visible change.
    if (s && animation_ && animation_->getRestoreOriginalFrame() && original_) SetSpriteFrame(s, original_.get());
    ActionInterval::stop();
}

void Animate::update(float t) {
    auto* s = dynamic_cast<Sprite*>(target_);
    if (!s || !animation_ || animation_->getFrames().empty()) return;
    const auto& frames = animation_->getFrames();
    const int n = int(frames.size());
    const int total = n * int(animation_->getLoops());
    if (t >= 1.0f && animation_->getRestoreOriginalFrame() && original_) {
        // End of the run: back to the frame shown before it.
        SetSpriteFrame(s, original_.get());
        // Should update() be called again with a smaller t, the step differs from this value and
        // its frame is set anew.
        shown_ = -1;
        return;
    }
    // Steps are counted across all loops. With 4 frames and 2 loops there are 8: t = 0.6 gives
    // int(4.8) = 4, which is frame 0 of the second loop, and t = 1 gives 8, held to 7, the last
    // frame.
    const int index = std::min(total - 1, std::max(0, int(t * float(total))));
    if (index == shown_) return;
    shown_ = index;
    SetSpriteFrame(s, frames[size_t(index % n)].get());
}

// ---------------------------------------------------------------------------
// SpriteBatchNode
// ---------------------------------------------------------------------------

SpriteBatchNode* SpriteBatchNode::createWithTexture(Texture2D* texture, int capacity) {
    auto* b = new SpriteBatchNode();
    b->init();
    b->texture_ = texture;
    // Capacity only reserves memory up front; `quads_` grows past it when more sprites are added.
    b->capacity_ = std::max(1, capacity);
    b->quads_.reserve(size_t(b->capacity_));
    b->autorelease();
    return b;
}

SpriteBatchNode* SpriteBatchNode::create(const std::string& file, int capacity) {
    return createWithTexture(TextureCache::shared().addImage(file), capacity);
}

// Walks the subtree depth first, parents before children, and appends the world-space quad of each
// sprite that can share the one draw call. The rest go to `others` and are not descended into,
// since their own visit() takes care of what is below them.
void SpriteBatchNode::collect(Node* node, const Affine& parentWorld, std::vector<std::pair<Node*, Affine>>* others) {
    for (Node* child : node->getChildren()) {
        if (!child->isVisible()) continue;
        auto* sprite = dynamic_cast<Sprite*>(child);
        // The exact type is required because a subclass may draw in its own way, which a bare quad
        // would bypass. A shader program or a global z order also needs the node's own visit.
        const bool batchable = sprite && sprite->getTexture() == texture_.get() && !sprite->getShaderProgram() &&
            child->getGlobalZOrder() == 0 && typeid(*sprite) == typeid(Sprite);
        if (!batchable) {
            // Stored with the parent's transform, because visit() multiplies in the node's own.
            others->emplace_back(child, parentWorld);
            continue;
        }
        const Affine world = parentWorld * child->nodeToParentTransform();
        Quad q;
        // A sprite with an empty rectangle adds no quad, but its children are still collected
        // below.
        if (sprite->buildQuad(world, &q)) quads_.push_back(q);
        if (child->getChildrenCount()) collect(child, world, others);
    }
}

// Takes the place of the usual walk over the children. The quads are rebuilt on each visit, so
// moved, hidden or recoloured sprites need no notice to the batch; clear() keeps the memory for
// reuse.
void SpriteBatchNode::visit(Renderer& renderer, const Affine& parentTransform) {
    if (!visible_) return;
    const Affine world = parentTransform * nodeToParentTransform();
    quads_.clear();
    std::vector<std::pair<Node*, Affine>> others;
    collect(this, world, &others);
    if (!quads_.empty()) renderer.drawQuads(texture_.get(), quads_.data(), int(quads_.size()), blend_);
    // Drawn after the batch, so these nodes are submitted later than every batched sprite,
    // whatever their place among the children.
    for (auto& o : others) o.first->visit(renderer, o.second);
}

}  // namespace bf
