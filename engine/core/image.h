// image.h - decoding and writing pictures (PNG, JPG) as RGBA8 pixel arrays.
//
// Pixels are rows top to bottom, four bytes per pixel, straight alpha. The
// texture cache decodes with DecodeImage; tests and screenshots use the
// file functions.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace bf {

// Decodes a PNG or JPG held in memory. On failure returns false and puts the
// decoder's reason into *error.
bool DecodeImage(const std::string& bytes, std::vector<uint8_t>* rgba, int* width, int* height,
                 std::string* error = nullptr);
// Writes RGBA8 pixels to a PNG file; false, with the reason in *error, when
// it cannot be written whole.
bool WritePng(const std::string& path, const uint8_t* rgba, int width, int height, std::string* error = nullptr);
// Reads a picture file (PNG or JPG) into RGBA8 pixels; false when it cannot.
bool ReadPng(const std::string& path, std::vector<uint8_t>* rgba, int* width, int* height);

}  // namespace bf
