// texture_cache.cpp - the shared texture cache and its background decoder.
//
// The decoder is one worker thread fed by a queue of (name, full path) jobs.
// It only reads and decodes; GL uploads and callbacks stay on the main
// thread, in pollAsync(). Paths are resolved on the main thread because the
// resource folder list is not shared with the worker. A build without
// threads (BF_NO_THREADS, the browser's) decodes a job on the main thread
// when its result is first asked for.
#include "engine/render/texture_cache.h"

#include <deque>
#include <fstream>
#include <iterator>
#if !BF_NO_THREADS
#include <condition_variable>
#include <mutex>
#include <thread>
#endif

#include "engine/core/files.h"
#include "engine/core/image.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"

namespace bf {

// ---------------------------------------------------------------------------
// Background decoder
// ---------------------------------------------------------------------------

struct TextureCache::Worker {
    struct Result {
        bool ok = false;
        std::vector<uint8_t> rgba;
        int width = 0, height = 0;
        std::string error;
    };

    static Result decodeFile(const std::string& path) {
        Result r;
        std::ifstream in(path, std::ios::binary);
        if (!in) {
            r.error = "cannot read";
        } else {
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            r.ok = DecodeImage(bytes, &r.rgba, &r.width, &r.height, &r.error);
        }
        return r;
    }

#if BF_NO_THREADS
    std::deque<std::pair<std::string, std::string>> jobs;  // name, full path

    void submit(const std::string& name, const std::string& path) { jobs.emplace_back(name, path); }

    bool take(const std::string& name, bool wait, Result* out) {
        for (auto it = jobs.begin(); it != jobs.end(); ++it) {
            if (it->first != name) continue;
            *out = decodeFile(it->second);
            jobs.erase(it);
            return true;
        }
        return false;
    }
#else
    std::mutex mutex;
    std::condition_variable wake;                          // a job was queued
    std::condition_variable finished;                      // a result was stored
    std::deque<std::pair<std::string, std::string>> jobs;  // name, full path
    std::map<std::string, Result> results;
    std::thread thread;

    Worker() {
        thread = std::thread([this] { run(); });
    }

    void submit(const std::string& name, const std::string& path) {
        std::lock_guard<std::mutex> lock(mutex);
        jobs.emplace_back(name, path);
        wake.notify_one();
    }

    // Takes the result for `name` if there is one (waiting for it when asked).
    bool take(const std::string& name, bool wait, Result* out) {
        std::unique_lock<std::mutex> lock(mutex);
        if (wait) finished.wait(lock, [&] { return results.count(name) != 0; });
        auto it = results.find(name);
        if (it == results.end()) return false;
        *out = std::move(it->second);
        results.erase(it);
        return true;
    }

    // Runs for the life of the process; the cache is never destroyed.
    void run() {
        for (;;) {
            std::pair<std::string, std::string> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                wake.wait(lock, [&] { return !jobs.empty(); });
                job = std::move(jobs.front());
                jobs.pop_front();
            }
            Result r = decodeFile(job.second);
            std::lock_guard<std::mutex> lock(mutex);
            results[job.first] = std::move(r);
            finished.notify_all();
        }
    }
#endif
};

// ---------------------------------------------------------------------------
// Cache
// ---------------------------------------------------------------------------

TextureCache& TextureCache::shared() {
    // Never destroyed: the worker thread lives until the process ends.
    static TextureCache* cache = new TextureCache();
    return *cache;
}

Texture2D* TextureCache::get(const std::string& name) const {
    auto it = textures_.find(name);
    return it == textures_.end() ? nullptr : it->second.get();
}

void TextureCache::fail(const std::string& name, const std::string& why) {
    if (failed_.insert(name).second) logError("texture: cannot load \"%s\": %s", name.c_str(), why.c_str());
}

Texture2D* TextureCache::makeTexture(const std::string& name, std::vector<uint8_t>& rgba, int w, int h) {
    Texture2D* t = Texture2D::createWithPixels(rgba.data(), w, h);
    if (!t) {
        fail(name, "empty picture");
        return nullptr;
    }
    t->setPath(name);
    textures_[name] = t;
    return t;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (Texture2D* t = get(name)) return t;
    if (failed_.count(name)) return nullptr;
    const std::string path = files::fullPath(name);
    if (path.empty()) {
        fail(name, "no such file in the resource folders");
        return nullptr;
    }
    std::string bytes;
    if (!files::readFile(name, &bytes)) {
        fail(name, "cannot read " + path);
        return nullptr;
    }
    std::vector<uint8_t> rgba;
    int w = 0, h = 0;
    std::string error;
    if (!DecodeImage(bytes, &rgba, &w, &h, &error)) {
        fail(name, "not a readable PNG/JPG (" + error + ")");
        return nullptr;
    }
    return makeTexture(name, rgba, w, h);
}

void TextureCache::addImageAsync(const std::string& name, std::function<void(Texture2D*)> done) {
    for (Request& r : requests_) {
        if (r.name == name) {  // already on its way: share the load
            if (done) r.callbacks.push_back(std::move(done));
            return;
        }
    }
    Request req;
    req.name = name;
    if (done) req.callbacks.push_back(std::move(done));
    if (!get(name) && !failed_.count(name)) {
        const std::string path = files::fullPath(name);
        if (path.empty()) {
            fail(name, "no such file in the resource folders");
        } else {
            if (!worker_) worker_ = new Worker();
            worker_->submit(name, path);
            req.submitted = true;
        }
    }
    requests_.push_back(std::move(req));
}

int TextureCache::pendingAsyncCount() const { return int(requests_.size()); }

void TextureCache::dropAsyncCallbacks() {
    for (Request& r : requests_) r.callbacks.clear();
}

void TextureCache::pollAsync() {
    if (requests_.empty()) return;
    struct Delivery {
        Texture2D* texture;
        std::vector<std::function<void(Texture2D*)>> callbacks;
    };
    std::vector<Delivery> ready;
    std::vector<RefPtr<Texture2D>> keepAlive;  // through the callbacks, even if removeAll() runs in one
    for (size_t i = 0; i < requests_.size();) {
        Request& r = requests_[i];
        ++r.polls;
        if (completionPolls_ > 0 && r.polls < completionPolls_) {
            ++i;
            continue;
        }
        if (r.submitted) {
            Worker::Result result;
            const bool wait = completionPolls_ > 0;
            if (!worker_->take(r.name, wait, &result)) {
                ++i;
                continue;
            }
            if (!get(r.name) && !failed_.count(r.name)) {  // addImage may have loaded it meanwhile
                if (result.ok)
                    makeTexture(r.name, result.rgba, result.width, result.height);
                else
                    fail(r.name, "not a readable PNG/JPG (" + result.error + ")");
            }
        }
        Texture2D* t = get(r.name);
        keepAlive.emplace_back(t);
        ready.push_back({t, std::move(r.callbacks)});
        requests_.erase(requests_.begin() + long(i));
    }
    // Callbacks last: they may queue new loads.
    for (Delivery& d : ready)
        for (auto& fn : d.callbacks) fn(d.texture);
}

void TextureCache::removeAll() {
    textures_.clear();
    failed_.clear();
}

void TextureCache::removeTexture(const std::string& name) {
    textures_.erase(name);
    failed_.erase(name);
}

}  // namespace bf
