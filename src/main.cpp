/*
 * Passes the command line on and exits with the result.
 */
#include "shell/run.h"

int main(int argc, char** argv) { return lumeno::shell::run(argc, argv); }
