// main.cpp - the brassfern executable: the desktop shell around the game.
#include "engine/demo.h"
#include "engine/session.h"

int main(int argc, char** argv) {
    bf::DemoApplication demo;
    return bf::RunMain(demo, argc, argv);
}
