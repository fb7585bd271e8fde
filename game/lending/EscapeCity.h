// EscapeCity.h - the notice shown in the town when a threatened debtor has
// fled: the debtor's happy face, sharp over a blurred copy, in a violet
// splash, the title "逃げられた…" and a button back to the town.
//
// A tap anywhere on the notice (not only on its button) closes it, brings
// the town music back and shows the header ad again. The notice removes
// itself: the walker that opened it is already gone.
#pragma once

#include <string>

#include "engine/scene/node.h"

namespace bf {
class Menu;
class Sprite;
}  // namespace bf

class EscapeCity : public bf::Layer {
public:
    static EscapeCity* create();
    const char* typeName() const override { return "EscapeCity"; }
    bool init() override;

    // Builds the picture of customer type image key `key` ("real_" + key + "_happy.png").
    void SetCharaName(const std::string& key);
    // Closes the notice: the town music, the header ad, the notice removed.
    void buttonBackCityCallback(bf::Ref* sender);

    bf::Menu* GetMenu() const { return m_Menu; }
    bool IsClosed() const { return m_Closed; }
    bf::Node* GetFooterCover() const { return m_FooterCover; }

private:
    bf::Dimmer* m_Dimmer = nullptr;
    bf::Node* m_FooterCover = nullptr;
    bf::Menu* m_Menu = nullptr;
    bf::Sprite* m_BlackBg = nullptr;
    bf::Sprite* m_Text = nullptr;
    bf::Sprite* m_Chara = nullptr;
    bool m_Closed = false;
};
