// program.h - the body of a program's main(): reads the command line, prints
// the help, runs the session (a script, the interactive window, or both) and
// returns the exit status:
//   0 fine, 1 the backend or store could not start, 2 a bad flag or an
//   unreadable script, 3 a bad script line (kScriptErrorStatus).
// A program flag that runs alone (CommandLineFlag::runAlone) runs instead of
// a session, and its status is returned.
#pragma once

namespace bf {

class Application;

int RunMain(Application& app, int argc, char** argv);

}  // namespace bf
