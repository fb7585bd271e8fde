// design_size.h - the design resolution: every picture and layout is made for
// a portrait view of 640 x 1136 points. This is the one place the size is
// written; the director maps the window's width onto kDesignWidth (see
// director.h), headless runs draw at this size in pixels, and a new window
// keeps its aspect.
#pragma once

namespace bf {

constexpr float kDesignWidth = 640.0f;
constexpr float kDesignHeight = 1136.0f;

}  // namespace bf
