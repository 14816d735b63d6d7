/*
 * Searches an archive in memory for the texlab program and streams its bytes to the caller's
 * writer. libarchive detects compression and format by itself; extract_texlab then walks the
 * headers in order and stops at the first match, which copy_entry unpacks piece by piece. Both the
 * walk and the copy count what they go through and end with an error once a limit is passed. The
 * writer is not touched until a match is found, but a failure during the copy leaves it with the
 * pieces already appended.
 */
#include "commands/lsp/texlab_archive.h"

#include <archive.h>
#include <archive_entry.h>

#include <memory>

#include "commands/lsp/texlab_detection.h"

namespace lumeno::lsp {
namespace {

struct ArchiveDeleter {
  // Closes the archive as well if it is still open, so the early returns need no cleanup of their
  // own.
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveDeleter>;

std::string error_of(archive* reader) {
  const char* text = archive_error_string(reader);
  return text != nullptr ? text : "unknown archive error";
}

bool is_zip(archive* reader) {
  return (archive_format(reader) & ARCHIVE_FORMAT_BASE_MASK) == ARCHIVE_FORMAT_ZIP;
}

// The texts of the archive's own kind; a header that cannot be read before
// the kind is known means the bytes are no archive we read.
std::string header_failure(archive* reader, bool first) {
  // The format stays 0 until a header has been recognised, so a failure on the first header with
  // format 0 means nothing matched.
  if (first && archive_format(reader) == 0) return "Tar error: " + error_of(reader);
  return (is_zip(reader) ? "Zip entry error: " : "Tar entry error: ") + error_of(reader);
}

// Both "texlab" and "bin/texlab" match; "texlab/" does not, because its last component is empty.
bool names_texlab(std::string_view name) {
  const auto slash = name.rfind('/');
  const std::string_view last = slash == std::string_view::npos ? name : name.substr(slash + 1);
  return last == kTexlabProgram;
}

std::expected<void, std::string> copy_entry(archive* reader, std::size_t max_program_bytes,
                                            const ProgramWriter& writer) {
  if (auto created = writer.create(); !created) return created;
  char piece[8192];
  std::size_t copied = 0;
  for (;;) {
    const la_ssize_t count = archive_read_data(reader, piece, sizeof piece);
    if (count < 0) return std::unexpected("Failed to extract: " + error_of(reader));
    if (count == 0) return {};
    copied += static_cast<std::size_t>(count);
    // Tested before the append, so the writer never receives more than max_program_bytes, whatever
    // size the entry's header declares.
    if (copied > max_program_bytes) {
      return std::unexpected("Failed to extract: texlab is larger than " +
                             std::to_string(max_program_bytes) + " bytes");
    }
    auto appended = writer.append(std::string_view(piece, static_cast<std::size_t>(count)));
    if (!appended) return std::unexpected("Failed to extract: " + appended.error());
  }
}

}  // namespace

std::expected<void, std::string> extract_texlab(std::string_view archive_bytes,
                                                const ExtractLimits& limits,
                                                const ProgramWriter& writer) {
  ArchiveReader reader(archive_read_new());
  if (!reader) return std::unexpected(std::string("Tar error: out of memory"));
  archive_read_support_filter_all(reader.get());
  archive_read_support_format_tar(reader.get());
  archive_read_support_format_zip(reader.get());
  // The reader works directly on archive_bytes, which must therefore stay alive until the last
  // piece has been copied.
  if (archive_read_open_memory(reader.get(), archive_bytes.data(), archive_bytes.size()) !=
      ARCHIVE_OK) {
    return std::unexpected("Tar error: " + error_of(reader.get()));
  }
  std::size_t entries = 0;
  std::size_t skipped_bytes = 0;
  for (bool first = true;; first = false) {
    // Counts the header about to be read, so with a limit of 1000 texlab may be the 1000th entry
    // at the latest.
    if (++entries > limits.entries) {
      return std::unexpected("Failed to extract: more than " + std::to_string(limits.entries) +
                             " entries come before texlab");
    }
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // libarchive's codes get more negative with severity: a mere warning still delivers a usable
    // entry, and the walk goes on.
    if (status < ARCHIVE_WARN) return std::unexpected(header_failure(reader.get(), first));
    const char* name = archive_entry_pathname(entry);
    // The first call gives the name in the current locale and can yield null when it cannot be
    // converted; the UTF-8 form may still exist.
    if (name == nullptr) name = archive_entry_pathname_utf8(entry);
    if (name == nullptr) {
      return std::unexpected(std::string(is_zip(reader.get()) ? "Zip entry error: "
                                                              : "Tar path error: ") +
                             "an entry has no name");
    }
    // A tar hard link can be reported as a regular file although its data belongs to another
    // entry, so the link target is checked too.
    const bool regular_file = archive_entry_filetype(entry) == AE_IFREG &&
                              archive_entry_hardlink(entry) == nullptr;
    if (regular_file && names_texlab(name)) {
      return copy_entry(reader.get(), limits.program_bytes, writer);
    }
    // Checked before the next header is read, which is when the entry's data
    // would be decompressed to be passed over.
    const la_int64_t size = archive_entry_size_is_set(entry) ? archive_entry_size(entry) : 0;
    // A negative size would turn into a huge unsigned number, so it counts as 0.
    skipped_bytes += size > 0 ? static_cast<std::size_t>(size) : 0;
    if (skipped_bytes > limits.skipped_bytes) {
      return std::unexpected("Failed to extract: more than " +
                             std::to_string(limits.skipped_bytes) + " bytes come before texlab");
    }
  }
  return std::unexpected(std::string("Failed to extract: the archive holds no file named texlab"));
}

}  // namespace lumeno::lsp
