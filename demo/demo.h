// demo.h - the engine demo: a small application that shows the engine's
// parts working (window and input, Japanese labels with outline and shadow,
// sprites, actions, transitions, the store and sound). `brassfern_demo`, or `./play --demo`.
#pragma once

#include "engine/core/application.h"

namespace bf {

class DemoApplication : public Application {
public:
    DemoApplication() : Application("brassfern_demo") { windowTitle = "brassfern engine demo"; }

    bool applicationDidFinishLaunching() override;
    void applicationDidEnterBackground() override;
    void applicationWillEnterForeground() override;
};

}  // namespace bf
