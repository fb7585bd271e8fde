// CustomButton.cpp - the two-pass blur of a picture into a sprite.
#include "ui/CustomButton.h"

#include <cmath>
#include <vector>

#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/scene/director.h"
#include "engine/scene/effects.h"
#include "engine/scene/sprite.h"

using namespace bf;

namespace {

const char* kVertexShader = "shader.vsh";
const char* kFragmentShader = "shader.fsh";
// Normalising constant and exponent factor of the kernel.
constexpr float kKernelNorm = 0.8355428f;
constexpr float kKernelExponent = 4.4999995f;

// A blur program with the uniforms of one pass, or null when it cannot be built.
ShaderProgram* MakeBlurProgram(const Texture2D* texture, Vec2 direction, const std::vector<Vec2>& weights) {
    std::string log;
    ShaderProgram* program = ShaderProgram::createFromFiles(kVertexShader, kFragmentShader, &log);
    if (!program) {
        logError("blur: the shader program cannot be built: %s", log.c_str());
        return nullptr;
    }
    program->setUniformVec2("pixelSize",
                            Vec2(1.0f / float(texture->pixelWidth()), 1.0f / float(texture->pixelHeight())));
    program->setUniformVec2("direction", direction);
    program->setUniformInt("radius", CustomButton::kBlurRadius);
    program->setUniformVec2Array("weights", weights);
    return program;
}

}  // namespace

CustomButton* CustomButton::create(const std::string& file) {
    auto* node = new CustomButton();
    if (!node->initWithFile(file)) {
        delete node;
        return nullptr;
    }
    node->autorelease();
    return node;
}

float CustomButton::calculateGaussianWeights(int n, Vec2* weights) {
    weights[0] = Vec2(1, 0);
    const float s = 1.0f / float(n - 1);
    const float c = 1.0f / (float(n) * kKernelNorm);
    for (int i = 1; i < n; ++i) {
        const float x = float(i) * s;
        const float g = c * std::exp(-x * x * kKernelExponent);
        weights[i] = Vec2(g, 0);
        weights[0].x -= 2.0f * g;
    }
    return weights[0].x;
}

bool CustomButton::initWithFile(const std::string& file) {
    if (!Node::init()) return false;
    std::vector<Vec2> weights(kWeightCount, Vec2(0, 0));
    calculateGaussianWeights(kBlurRadius, weights.data());

    RefPtr<Sprite> picture(Sprite::create(file));
    if (!picture || !picture->getTexture()) return false;
    const Size size = picture->getContentSize();
    picture->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
    Texture2D* texture = picture->getTexture();

    // Pass 1: the picture into the first off-screen texture.
    RefPtr<ShaderProgram> first(MakeBlurProgram(texture, Vec2(1, 0), weights));
    RefPtr<RenderTexture> pass1(RenderTexture::create(int(size.width), int(size.height)));
    RefPtr<ShaderProgram> second;
    RefPtr<RenderTexture> pass2;
    if (first && pass1) {
        picture->setShaderProgram(first.get());
        pass1->renderNode(picture.get());
        // Pass 2: the first result, the right way up, into the second texture.
        Sprite* between = Sprite::createWithTexture(pass1->getTexture());
        between->setFlippedY(true);
        between->setPosition(Vec2(size.width * 0.5f, size.height * 0.5f));
        second = MakeBlurProgram(pass1->getTexture(), Vec2(-1, 0), weights);
        pass2 = RenderTexture::create(int(size.width), int(size.height));
        if (second && pass2) {
            between->setShaderProgram(second.get());
            pass2->renderNode(between);
        }
    }

    if (pass2 && second) {
        m_Result = Sprite::createWithTexture(pass2->getTexture());
        m_Result->setFlippedY(true);
    } else {
        // No blur program (no GL context): the picture itself stands in.
        m_Result = Sprite::create(file);
    }
    if (!m_Result) return false;
    // Like the off-screen passes, the result sits at the centre of the visible area.
    const Size visible = Director::shared().getVisibleSize();
    m_Result->setPosition(Vec2(visible.width * 0.5f, visible.height * 0.5f));
    addChild(m_Result);
    return true;
}
