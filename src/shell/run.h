#pragma once

namespace lumeno::shell {

// Starts the program: the command bridge, the managed states, the application
// context (on a thread of its own), then the single-instance application and
// its window; returns the exit status when the window is closed. A fatal
// start-up failure returns 101 after a message on standard error. A restart
// asked for by the page does not return: the program replaces itself.
int run(int argc, char** argv);

}  // namespace lumeno::shell
