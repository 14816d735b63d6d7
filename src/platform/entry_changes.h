#pragma once

#include <expected>
#include <optional>
#include <string>

#include "platform/folder_listing.h"

namespace lumeno::platform {

// The entry operations a replacement of several files needs, each one call
// of the system. Errors are errno values.

// What the entry at `path` is, a link not followed; nothing when there is none.
std::expected<std::optional<EntryKind>, int> entry_kind_of(const std::string& path);

// The permission bits of the entry at `path`, a link followed; nothing when
// it cannot be looked at.
std::optional<unsigned> permissions_of(const std::string& path);

// Makes a new folder, readable by this user only, whose name is `pattern`
// with its last six characters ("XXXXXX") made unique. Answers its path.
std::expected<std::string, int> create_unique_folder(std::string pattern);

// Gives the file at `existing` the second name `new_name`.
std::expected<void, int> hard_link(const std::string& existing, const std::string& new_name);

// Renames `from` to `to`, replacing an entry that is no folder there.
std::expected<void, int> rename_entry(const std::string& from, const std::string& to);

// Removes the folder at `path`, which must be empty.
std::expected<void, int> remove_empty_folder(const std::string& path);

// Makes the renames into and out of `folder` survive a crash. A folder that
// cannot be flushed changes nothing that was done, so it is no failure.
void flush_folder(const std::string& folder);

}  // namespace lumeno::platform
