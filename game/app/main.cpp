// main.cpp - the brassfern executable: the desktop shell around the game.
#include "app/AppDelegate.h"
#include "engine/automation/program.h"

int main(int argc, char** argv) {
    AppDelegate game;
    return bf::RunMain(game, argc, argv);
}
