// image.cpp - PNG/JPG decoding and PNG writing through stb_image and
// stb_image_write. This is the one file that compiles the stb code.
#include "engine/core/image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <limits>

#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#include <stb_image.h>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>

namespace bf {

namespace {
// Larger pictures are refused rather than decoded into gigabytes.
constexpr int kMaxImageSide = 8192;
}  // namespace

bool DecodeImage(const std::string& bytes, std::vector<uint8_t>* rgba, int* width, int* height, std::string* error) {
    if (bytes.empty() || bytes.size() > size_t(std::numeric_limits<int>::max())) {
        if (error) *error = "empty or too large";
        return false;
    }
    int w = 0, h = 0, channels = 0;
    const auto* data = reinterpret_cast<const stbi_uc*>(bytes.data());
    if (!stbi_info_from_memory(data, int(bytes.size()), &w, &h, &channels)) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "not a picture";
        return false;
    }
    if (w <= 0 || h <= 0 || w > kMaxImageSide || h > kMaxImageSide) {
        if (error) *error = "picture size out of range";
        return false;
    }
    stbi_uc* pixels = stbi_load_from_memory(data, int(bytes.size()), &w, &h, &channels, 4);
    if (!pixels) {
        if (error) *error = stbi_failure_reason() ? stbi_failure_reason() : "cannot decode";
        return false;
    }
    rgba->assign(pixels, pixels + size_t(w) * size_t(h) * 4);
    stbi_image_free(pixels);
    *width = w;
    *height = h;
    return true;
}

bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error) {
    if (!rgba || width <= 0 || height <= 0) {
        if (error) *error = "no pixels";
        return false;
    }
    // Encoded in memory first, so that every write and the close are checked
    // (a full disk is an error, not a short file reported as written).
    std::string png;
    auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), size_t(size));
    };
    if (!stbi_write_png_to_func(append, &png, width, height, 4, rgba, width * 4)) {
        if (error) *error = "the picture could not be encoded";
        return false;
    }
    errno = 0;
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        if (error) *error = std::strerror(errno);
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    const int writeErrno = errno;
    const bool closed = std::fclose(f) == 0;
    if (!written || !closed) {
        if (error) *error = std::strerror(written ? errno : writeErrno);
        return false;
    }
    return true;
}

bool ReadPng(const std::string& path, std::vector<uint8_t>* rgba, int* width, int* height) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return DecodeImage(bytes, rgba, width, height, nullptr);
}

}  // namespace bf
