// CustomButton.h - a node that shows a blurred copy of a picture.
//
// The picture is drawn twice off screen through the Gaussian blur program of
// "shader.vsh" / "shader.fsh" (both passes along the x axis, one forwards and
// one backwards) and the second result is kept as one sprite child. The
// escape notice uses it for the smeared copy of the fleeing debtor behind the
// sharp picture. Without a GL context (the drawing-free headless mode) the
// child is the plain picture, so the screen is still laid out the same.
#pragma once

#include <string>

#include "engine/core/base.h"
#include "engine/scene/node.h"

namespace bf {
class Sprite;
}

class CustomButton : public bf::Node {
public:
    // Length of the kernel array the blur program takes.
    static constexpr int kWeightCount = 64;
    // Taps on each side of the centre (the program's "radius").
    static constexpr int kBlurRadius = 20;

    // Blurs `file`; null when the picture cannot be loaded.
    static CustomButton* create(const std::string& file);
    const char* typeName() const override { return "CustomButton"; }

    // Fills weights[0 .. n-1] (x components; y stays 0) with a Gaussian of a
    // standard deviation of n / 3 steps and returns the centre weight, which
    // makes centre plus both sides sum to 1.
    static float calculateGaussianWeights(int n, bf::Vec2* weights);

    bf::Sprite* GetResultSprite() const { return m_Result; }

protected:
    CustomButton() = default;
    bool initWithFile(const std::string& file);

private:
    bf::Sprite* m_Result = nullptr;
};
