// texture_cache.h - pictures loaded once by resource name and shared.
//
// addImage() finds the name through the resource folders (files.h), decodes
// the PNG/JPG and keeps the texture for later calls. A missing or broken file
// is logged once, naming it, and remembered: later calls give nullptr quietly.
//
// addImageAsync() decodes on a background thread; the upload and the `done`
// call happen on the main thread inside pollAsync(), which the director
// calls every frame.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "engine/core/base.h"
#include "engine/render/render_types.h"

namespace bf {

class TextureCache {
public:
    static TextureCache& shared();

    // The texture of resource `name`, loaded now if needed; nullptr (logged
    // once) when the file is missing or cannot be decoded.
    Texture2D* addImage(const std::string& name);
    // Loads `name` in the background; `done` gets the texture (nullptr on
    // failure) during a later pollAsync(), also when it was already loaded.
    void addImageAsync(const std::string& name, std::function<void(Texture2D*)> done);
    // Uploads finished background loads and calls their `done` (main thread).
    void pollAsync();
    // The cached texture, or nullptr when not loaded; never loads.
    Texture2D* get(const std::string& name) const;
    bool isLoaded(const std::string& name) const { return get(name) != nullptr; }
    // Background loads not yet delivered.
    int pendingAsyncCount() const;
    // Forgets who waits for the background loads (their callbacks are
    // destroyed now, with whatever they hold); the images still arrive in the
    // cache. Done when the scenes go: a callback may hold a node.
    void dropAsyncCallbacks();
    // Forgets every texture and every remembered failure (textures still used
    // by sprites stay alive through their references).
    void removeAll();
    void removeTexture(const std::string& name);

    // Test hook: when n > 0, a background load completes exactly at the n-th
    // pollAsync() after its request (waiting for the decoder if needed).
    // 0 restores normal behaviour (the first poll after decoding finishes).
    void setAsyncCompletionPolls(int n) { completionPolls_ = n; }

private:
    TextureCache() = default;
    struct Worker;
    struct Request {
        std::string name;
        std::vector<std::function<void(Texture2D*)>> callbacks;
        int polls = 0;           // pollAsync calls seen since the request
        bool submitted = false;  // handed to the worker (false: already loaded or failed)
    };
    Texture2D* makeTexture(const std::string& name, std::vector<uint8_t>& rgba, int w, int h);
    void fail(const std::string& name, const std::string& why);

    std::map<std::string, RefPtr<Texture2D>> textures_;
    std::set<std::string> failed_;
    std::vector<Request> requests_;  // in request order
    Worker* worker_ = nullptr;
    int completionPolls_ = 0;
};

}  // namespace bf
