#pragma once

#include <cstddef>
#include <expected>
#include <functional>
#include <string>
#include <string_view>

namespace lumeno::lsp {

// Where the unpacked program goes.
struct ProgramWriter {
  // Called once the entry is found; its error is the whole message.
  std::function<std::expected<void, std::string>()> create;
  // Called per piece of at most 8192 bytes; its error is the system's text.
  std::function<std::expected<void, std::string>(std::string_view)> append;
};

// What one extraction may go through. Passing over an entry means
// decompressing it: without a bound, padding in front of texlab costs CPU
// time without end.
struct ExtractLimits {
  std::size_t program_bytes = 256 * 1024 * 1024;
  // The sizes of the entries passed over before texlab, added up.
  std::size_t skipped_bytes = 64 * 1024 * 1024;
  std::size_t entries = 1000;
};

// Unpacks texlab from a tar archive (gzip-compressed or not) or a ZIP archive
// held in memory: the first regular file whose name, or last path component,
// is exactly "texlab". Links, folders and other names are passed over.
// Failures: "Tar error: {e}" (not a readable archive), "Tar entry error: {e}",
// "Zip entry error: {e}", "Tar path error: {e}", "Failed to extract: {e}" (the
// data cannot be read, the program is larger than `limits.program_bytes`, more
// entries or bytes than the limits come before it, or no such file is in the
// archive) and the writer's own texts.
std::expected<void, std::string> extract_texlab(std::string_view archive,
                                                const ExtractLimits& limits,
                                                const ProgramWriter& writer);

}  // namespace lumeno::lsp
