#pragma once

#include <sys/types.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace lumeno::platform {

struct ReplaceFileOptions {
  // Exactly these permissions, whatever the umask or the old file had.
  std::optional<mode_t> mode;
  // Refuse a file that may not be written to, as opening it for writing would
  // (a rename alone needs no write permission on the file).
  bool refuse_unwritable = true;
};

// Gives the file at `path` exactly `bytes` as its contents in one step: the
// bytes go to a new file beside it, which is flushed to the disk and then
// renamed over the old one. Whatever fails (a full disk, a crash, a lost
// power), the file holds either its old or its new contents, never a part.
//
// Two kinds of file are written where they are instead, once the whole text
// has been written to a temporary copy beside them (so a full disk still fails
// before the file is touched): a file with more than one hard link, which a
// new file would split from the others, and a file in a folder that takes no
// new file. Anything at `path` that is not a regular file is refused with
// kNotRegularFile (regular_file.h).
//
// Unless `options.mode` says otherwise, an existing file keeps its permission
// bits (and, where allowed, its owner and group) and a new one gets 0666 less
// the umask. A link at `path` is written through: the file it leads to is
// replaced and the link stays. The folder is flushed too, so the rename itself
// survives a crash. The error is an errno value; on failure the file beside it
// is removed again. Temporaries of this file that an earlier save left behind
// when it was killed are removed.
std::expected<void, int> replace_file(const std::string& path, std::string_view bytes,
                                      const ReplaceFileOptions& options = {});

// Whether a file name is one of the temporaries replace_file makes: "."
// followed by the target's name, ".", eight hex digits and ".tmp". The
// folder watcher leaves them out: they are the program's own, gone again at
// once.
bool is_replacement_temporary(std::string_view file_name);

}  // namespace lumeno::platform
