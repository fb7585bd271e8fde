// main.cpp - the engine demo's executable: the desktop shell around the demo
// application, with the same flags as the game (window, --headless, --script).
#include "demo/demo.h"
#include "engine/automation/program.h"

int main(int argc, char** argv) {
    bf::DemoApplication demo;
    return bf::RunMain(demo, argc, argv);
}
