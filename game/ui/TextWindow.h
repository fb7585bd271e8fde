// TextWindow.h - the typewriter message box in which customers, the secretary
// and the story speak. Letters fade in one after another; the first tap shows
// the rest at once, the second marks the message read (`isRead`), which the
// owner polls to move on.
#pragma once

#include <string>
#include <vector>

#include "ui/CustomLayer.h"

namespace bf {
class Label;
class Sprite;
}  // namespace bf

class TextWindow : public CustomLayer {
public:
    // speed: seconds per character of the typewriter.
    static TextWindow* create(const std::string& text, float speed);
    const char* typeName() const override { return "TextWindow"; }

    // Replaces the message and restarts the typewriter.
    void SetNextText(const std::string& text);
    // Colours letters start..end (counted among letters with a glyph, both
    // inclusive) of the text set last; call before the next frame.
    void SetChangeTextColor(int start, int end, bf::Color3B color);
    // Colours the amount that follows the first "￥" of `line` (the text set
    // last), `amountBytes` long; the letters before the sign are full-width.
    void ColorAmountAfterYen(const std::string& line, size_t amountBytes, bf::Color3B color);
    // `line` with its "%s" replaced by `amount`, cut to the longest line a
    // window takes.
    static std::string FillAmount(std::string line, const std::string& amount);
    // Builds the label of a new text.
    void makeLabel(const std::string& text);

    std::string text;
    float speed = 0.05f;
    bf::Sprite* background = nullptr;
    bf::Label* label = nullptr;
    bf::Sprite* nextMark = nullptr;
    bool isShown = false;
    bool isRead = false;
    std::vector<bf::Sprite*> letters;
    int colorStart = -1, colorEnd = -1;
    bf::Color3B changeColor = bf::Color3B::black();

private:
    bool initWithText(const std::string& text, float speed);
    void startTypewriter();
    void placeNextMark();
    void startNextMarkTimer();
    void showNextMarkBlinking();
    void onTouchEnded();
};
