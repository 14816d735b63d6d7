#pragma once

#include <chrono>

#include "lib/app_handle.h"

namespace lumeno {

// How long the program may take to end once its window has gone.
inline constexpr std::chrono::milliseconds kRunEndLimit{1500};
// How much longer a save under way then has to finish (a file on a network
// folder, a disk that is slow to flush); only one that hangs is left behind.
inline constexpr std::chrono::seconds kSaveEndLimit{30};

// Ends what still runs when the window has gone: downloads and the package
// manager are told the program ends, each managed state stops its own work
// (the compile and the installation: their processes killed, their runs
// overtaken; the language server: stopped with short waits), and the pool's
// tasks are waited for until `limit` has passed, a save under way then for up
// to kSaveEndLimit more. Returns whether every task ended; a task still
// blocked (in open() of a named pipe, say) is left to the end of the process,
// and the caller must then end the process without tearing down what the
// tasks borrow.
bool end_running_work(AppHandle& app, std::chrono::milliseconds limit = kRunEndLimit);

}  // namespace lumeno
