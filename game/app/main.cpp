// main.cpp - the brassfern executable: the desktop shell around the game, or
// around the engine demo with --demo.
#include <cstring>
#include <vector>

#include "app/AppDelegate.h"
#include "engine/demo.h"
#include "engine/session.h"

int main(int argc, char** argv) {
    bool demo = false;
    std::vector<char*> args;
    for (int i = 0; i < argc; ++i) {
        if (i > 0 && std::strcmp(argv[i], "--demo") == 0) demo = true;
        else args.push_back(argv[i]);
    }
    AppDelegate game;
    bf::DemoApplication demoApp;
    bf::Application& app = demo ? static_cast<bf::Application&>(demoApp) : game;
    return bf::RunMain(app, int(args.size()), args.data());
}
