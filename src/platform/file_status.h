#pragma once

#include <string>

namespace lumeno::platform {

// What the entry at a path is, a link followed. Each answers false for a path
// that cannot be looked at, and for one holding a NUL byte, which the system
// would cut short and so look at another entry.

// A folder.
bool is_folder(const std::string& path);

// Anything at all.
bool exists(const std::string& path);

// A regular file this user may run.
bool is_program_file(const std::string& path);

// A symbolic link itself, not followed.
bool is_link(const std::string& path);

// Anything this user may write (a folder: may make and remove entries in).
bool may_write(const std::string& path);

}  // namespace lumeno::platform
