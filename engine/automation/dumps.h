// dumps.h - what the automation interface reads back from the running
// program: the scene tree, the store and the audio as JSON, and the frame as
// a PNG. The JSON fields are part of the automation contract: new fields may
// be added, none renamed.
#pragma once

#include <string>

namespace bf {

// {"stack":[scene types],"size":[w,h],"running":NODE,"overlay":NODE|null}
// where NODE is {"type","name","tag","z","pos","world","size","scale",
// "rotation","visible","opacity","color", "text" (labels), "image" (sprites),
// "enabled" (widgets), "children":[NODE...]}.
std::string DumpTreeJson();
// What a player can see and touch, flat and small enough to read every step:
// {"stack":[scene types],"size":[w,h],"types":[every class in the running
// scene and the overlay, shown or not],"nodes":[VIEWNODE...]} where the nodes
// are the shown ones (visible, and neither they nor an ancestor hidden or
// fully transparent), each before its children as in DumpTreeJson, and
// VIEWNODE is {"type","parent" (index in "nodes", -1 at the top),"centre",
// "size","touch" (a tap there reaches it or its container), "text" (labels),
// "image" (sprites), "enabled" (widgets), "percent" (progress timers, 0-100)}.
// A label is listed with its text,
// never its letters; it counts as shown while one of its letters is, even
// when the label itself is see-through (text typed out letter by letter).
std::string DumpViewJson();
// Every store entry: {"KEY":value,...} with values typed as stored.
std::string DumpStoreJson();
// {"music":{"file","playing","looping","paused","volume","fade","sounding"},
// "effectVolume","effects":[{"file","handle","joined"}...],"voices":[{"file",
// "handle","age"}...]}: effects lists the starts since the last dump (joined:
// it joined a voice of the same sound instead of starting one), voices the
// effects sounding now; fade is the music's fade gain (1 when steady) and
// sounding the track the device plays now (the old one while it fades out).
std::string DumpAudioJson();
// What the renderer did for one frame: {"drawCalls","quads","vertices",
// "pixels","blendedPixels","screenPixels","overdraw","blendedOverdraw",
// "drawing"}. pixels is the estimated fragments (the area of everything
// drawn), overdraw = pixels / screenPixels. With drawing on these are the
// last frame's; with drawing off the current scene is drawn first to measure it.
std::string DumpStatsJson();
// Draws the current scene and writes it to `path` as PNG; false with a
// message without a GL context or when the file cannot be written.
bool WriteScreenshot(const std::string& path, std::string* error);

}  // namespace bf
