/*
 * Unpacks a gzip-compressed tar held in memory into an existing folder and returns the relative
 * paths of the files written. For each entry, unpack_package() splits the name into checked parts
 * and hands it to Unpacker, which makes folders and writes files through folder descriptors,
 * starting from the root folder's. Links and special files are refused, and the limits on entries
 * and total size apply while reading. The first problem ends the work, and what was written by
 * then stays for the caller to remove.
 */
#include "commands/updater/package_unpack.h"

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <memory>
#include <optional>

#include "platform/file_io.h"
#include "platform/folder_descriptors.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"
#include "platform/utf8.h"

namespace lumeno::updater {
namespace {

// archive_read_free() also closes the archive, so each early return releases the reader.
struct ArchiveDeleter {
  void operator()(archive* reader) const { archive_read_free(reader); }
};
using ArchiveReader = std::unique_ptr<archive, ArchiveDeleter>;

std::unexpected<std::string> refused(std::string_view why) {
  return std::unexpected("The update package " + std::string(why));
}

std::string shown_name(std::string_view name) { return "\"" + platform::to_valid_utf8(name) + "\""; }

// libarchive returns a null pointer when it has no message, and a std::string must not be built
// from one.
std::string archive_error(archive* reader) {
  const char* text = archive_error_string(reader);
  return text != nullptr ? text : "unknown archive error";
}

// The name's parts below the folder, or nothing when it is absolute or has
// an empty, "." or ".." part. Leading "./" (as `tar -C folder .` writes) and
// a folder's trailing "/" are dropped; the folder itself has no parts.
std::optional<std::vector<std::string>> parts_of(std::string_view name) {
  while (name.starts_with("./")) name.remove_prefix(2);
  if (name == ".") name = {};
  // Only one "/" is dropped: "lib//" becomes "lib/", whose last part is empty, and is refused.
  if (name.ends_with('/')) name.remove_suffix(1);
  std::vector<std::string> parts;
  if (name.empty()) return parts;
  for (;;) {
    const auto slash = name.find('/');
    const std::string_view part = name.substr(0, slash);
    // "./lib/a.so" gives "lib" and "a.so". "/etc/x" starts with an empty part and "lib/../x" holds
    // "..", so both are refused.
    if (part.empty() || part == "." || part == "..") return std::nullopt;
    parts.emplace_back(part);
    if (slash == std::string_view::npos) return parts;
    name.remove_prefix(slash + 1);
  }
}

// Opens the folders of `parts`, the last one too unless `last_is_file`.
std::expected<platform::UniqueFd, int> enter_folders(int root, const std::vector<std::string>& parts,
                                                     bool last_is_file) {
  // Works on a duplicate, so the caller's root descriptor stays open for the next entry. Each step
  // replaces `current`, which closes the folder before it.
  auto current = platform::duplicate_descriptor(root);
  if (!current) return current;
  // With `last_is_file` the parts must not be empty, or the subtraction would wrap around; take()
  // refuses a file without parts first.
  const std::size_t folders = last_is_file ? parts.size() - 1 : parts.size();
  for (std::size_t index = 0; index < folders; ++index) {
    auto next = platform::enter_or_make_folder(current->get(), parts[index], 0755);
    if (!next) return next;
    current = std::move(next);
  }
  return current;
}

class Unpacker {
 public:
  Unpacker(archive* reader, int root, const UpdateLimits& limits)
      : reader_(reader), root_(root), limits_(limits) {}

  std::expected<void, std::string> take(archive_entry* entry, const std::string& name,
                                        const std::vector<std::string>& parts) {
    const auto type = archive_entry_filetype(entry);
    // A hard link read back from a tar has no file type of its own.
    if (type == AE_IFLNK || archive_entry_hardlink(entry) != nullptr) {
      return refused("holds a link: " + shown_name(name));
    }
    // An entry for the package's own folder has no parts and just opens the root. Other folders
    // are made here, even when no file follows in them.
    if (type == AE_IFDIR) {
      if (auto entered = enter_folders(root_, parts, false); !entered) {
        return refused("cannot be unpacked: " + shown_name(name) + ": " +
                       platform::os_error_text(entered.error()));
      }
      return {};
    }
    if (type != AE_IFREG) return refused("holds a device or other special file: " + shown_name(name));
    if (parts.empty()) return refused("holds a file without a name");
    return write_file(entry, name, parts);
  }

  // Relative paths in archive order, each added only after its file was written and flushed
  // completely.
  std::vector<std::filesystem::path> files;

 private:
  std::unexpected<std::string> too_large() const {
    return refused("unpacks to more than " + std::to_string(limits_.unpacked_bytes) + " bytes");
  }

  std::expected<void, std::string> write_file(archive_entry* entry, const std::string& name,
                                              const std::vector<std::string>& parts) {
    // Refuses by the stated size before a file is made. The rest is computed as limit minus
    // written, which cannot wrap because written_ never passes the limit: with a limit of 100 and
    // 70 written, a stated size of 40 exceeds the remaining 30.
    if (archive_entry_size_is_set(entry) != 0 &&
        static_cast<std::uint64_t>(archive_entry_size(entry)) > limits_.unpacked_bytes - written_) {
      return too_large();
    }
    const auto failed = [&](int error) {
      return refused("cannot be unpacked: " + shown_name(name) + ": " + platform::os_error_text(error));
    };
    auto parent = enter_folders(root_, parts, true);
    if (!parent) return failed(parent.error());
    // Of the entry's mode only the question whether anyone may execute it is kept: 0700 becomes
    // 0755 and 0600 becomes 0644. Other bits, such as set-user-ID, are not carried over.
    const bool executable = (archive_entry_perm(entry) & 0111) != 0;
    const unsigned mode = executable ? 0755 : 0644;
    auto file = platform::create_new_file(parent->get(), parts.back(), mode);
    // The file must be new, so a second entry of the same name is an error and does not overwrite
    // the first.
    if (!file && file.error() == EEXIST) return refused("holds " + shown_name(name) + " twice");
    if (!file) return failed(file.error());
    char piece[65536];
    for (;;) {
      const la_ssize_t count = archive_read_data(reader_, piece, sizeof piece);
      if (count < 0) return refused("cannot be read: " + archive_error(reader_));
      if (count == 0) break;
      // Counts the bytes that really come out, as an entry may state no size. The check precedes
      // the write, so the limit is never exceeded on disk.
      if (static_cast<std::size_t>(count) > limits_.unpacked_bytes - written_) return too_large();
      written_ += static_cast<std::size_t>(count);
      if (auto wrote = platform::write_all(file->get(), std::string_view(piece, count)); !wrote) {
        return failed(wrote.error());
      }
    }
    // The umask may have taken bits away; the file is flushed before it can
    // be renamed into the installation.
    if (auto flushed = platform::set_mode_and_flush(file->get(), mode); !flushed) {
      return failed(flushed.error());
    }
    std::filesystem::path relative;
    for (const auto& part : parts) relative /= part;
    files.push_back(std::move(relative));
    return {};
  }

  archive* reader_;
  // Borrowed from unpack_package(), which keeps the descriptor open for as long as this object
  // lives.
  int root_;
  const UpdateLimits& limits_;
  // The sum over all files of the package, since the limit applies to the whole and not to one
  // file.
  std::size_t written_ = 0;
};

}  // namespace

std::expected<std::vector<std::filesystem::path>, std::string> unpack_package(
    std::string_view package, const std::filesystem::path& folder, const UpdateLimits& limits) {
  auto root = platform::open_folder_refusing_link(folder.string());
  if (!root) return refused("cannot be unpacked: " + platform::os_error_text(root.error()));
  ArchiveReader reader(archive_read_new());
  if (!reader) return refused("cannot be read: out of memory");
  // Only gzip and tar are enabled, so libarchive does not try its other formats on the package.
  archive_read_support_filter_gzip(reader.get());
  archive_read_support_format_tar(reader.get());
  if (archive_read_open_memory(reader.get(), package.data(), package.size()) != ARCHIVE_OK) {
    return refused("cannot be read: " + archive_error(reader.get()));
  }
  Unpacker unpacker(reader.get(), root->get(), limits);
  for (std::size_t count = 0;; ++count) {
    archive_entry* entry = nullptr;
    const int status = archive_read_next_header(reader.get(), &entry);
    if (status == ARCHIVE_EOF) break;
    // Entries with a mere warning are still taken; worse results end the unpacking.
    if (status < ARCHIVE_WARN) return refused("cannot be read: " + archive_error(reader.get()));
    // `count` is the number of entries before this one. With a limit of 3, the fourth header
    // arrives at count 3 and is refused, while a package of exactly three ends at the check for
    // its end above.
    if (count == limits.entries) {
      return refused("has more than " + std::to_string(limits.entries) + " entries");
    }
    // A missing name becomes an empty one, which has no parts, so take() refuses it for a file.
    const char* raw_name = archive_entry_pathname(entry);
    const std::string name = raw_name != nullptr ? raw_name : "";
    const auto parts = parts_of(name);
    if (!parts) return refused("holds an entry outside its folder: " + shown_name(name));
    if (auto taken = unpacker.take(entry, name, *parts); !taken) {
      return std::unexpected(std::move(taken.error()));
    }
  }
  if (unpacker.files.empty()) return refused("holds no file");
  // A member is not moved on return by itself; without std::move the list would be copied.
  return std::move(unpacker.files);
}

}  // namespace lumeno::updater
