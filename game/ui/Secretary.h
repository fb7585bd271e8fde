// Secretary.h - the office assistant who steps in to speak: a half-dark veil,
// her portrait sliding in from the right and a text window for her lines.
//
// The owner feeds lines through `window` (SetNextText) and watches its
// `isRead`; StartFinishAnimation sends her out, and once `state` reads
// STATE_GONE the owner removes the layer. Added at (0, 0) to a centred
// owner, so her coordinates count from the screen centre.
#pragma once

#include "engine/scene/node.h"

namespace bf {
class Sprite;
}
class TextWindow;

class Secretary : public bf::Layer {
public:
    // Phases of one appearance.
    enum STATE : int {
        STATE_COMING = 0,   // sliding in (about 1 s)
        STATE_IN = 1,       // in place: the owner may show lines
        STATE_LEAVING = 2,  // sliding out (about 1 s)
        STATE_GONE = 3,     // the owner removes her
    };

    static Secretary* create();
    const char* typeName() const override { return "Secretary"; }
    bool init() override;

    // Starts the exit; only in STATE_IN or STATE_GONE (ignored while moving).
    void StartFinishAnimation();
    // End of the entrance: state STATE_IN.
    void stateInFinishCallback(bf::Ref* sender);
    // End of the exit: state STATE_GONE.
    void stateOutFinishCallback(bf::Ref* sender);

    // Portrait for a current territory 0..5.
    static const char* PortraitFor(int area);

    bf::Sprite* portrait = nullptr;
    bf::Dimmer* veil = nullptr;
    TextWindow* window = nullptr;
    int state = STATE_COMING;
};
