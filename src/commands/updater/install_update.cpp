/*
 * Replaces the files of an installation with those of an update package and can put the old ones
 * back. The package is unpacked into a work folder in the installation's parent, then Replacement
 * takes over: prepare() checks the targets and gives the old files second names, apply() renames
 * the new files into place, and undo() reverses both from the list of moves they share. The work
 * folder is removed when install_package() returns, whatever the outcome. The files kept in the
 * previous folder stay until drop_previous_version() removes them.
 */
#include "commands/updater/install_update.h"

#include <cerrno>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "commands/updater/package_unpack.h"
#include "platform/entry_changes.h"
#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/remove_tree.h"
#include "platform/utf8.h"

namespace lumeno::updater {
namespace {

namespace fs = std::filesystem;

std::unexpected<std::string> not_installed(std::string_view why) {
  return std::unexpected("The update could not be installed: " + std::string(why));
}

// File names may hold bytes that are not UTF-8, so they are converted before they go into a
// message.
std::string shown(const fs::path& path) {
  return "\"" + platform::to_valid_utf8(path.string()) + "\"";
}

std::string failure(const fs::path& path, int error) {
  return shown(path) + ": " + platform::os_error_text(error);
}

// A link counts as a file: renaming over it replaces the link, never what it
// leads to.
enum class Kind { Missing, Folder, File, Other };

// Separates three outcomes: an entry of some kind, no entry (Missing, which is no error), and a
// failed look-up, whose error number is returned.
std::expected<Kind, int> kind_of(const fs::path& path) {
  const auto kind = platform::entry_kind_of(path.string());
  if (!kind) return std::unexpected(kind.error());
  if (!*kind) return Kind::Missing;
  switch (**kind) {
    case platform::EntryKind::Folder:
      return Kind::Folder;
    case platform::EntryKind::RegularFile:
    case platform::EntryKind::Link:
      return Kind::File;
    case platform::EntryKind::Other:
      break;
  }
  return Kind::Other;
}

// A folder of our own beside the installation, removed with what is in it.
class WorkFolder {
 public:
  static std::expected<WorkFolder, std::string> create(const Installation& installation) {
    // Renames and hard links cannot cross file systems, so the work folder goes into the
    // installation's parent and not into a general temporary folder. For "/opt/app" the pattern is
    // "/opt/.app.update-XXXXXX".
    const std::string name =
        (installation.folder.parent_path() / ("." + installation.folder.filename().string() +
                                              ".update-XXXXXX"))
            .string();
    auto made = platform::create_unique_folder(name);
    if (!made) return not_installed(failure(name, made.error()));
    // From here on the destructor owns the folder, so a failure to make "new" or "old" below also
    // removes what was made.
    WorkFolder work{fs::path(*made)};
    for (const char* part : {"new", "old"}) {
      if (auto folder = platform::create_folder((work.path_ / part).string(), 0700); !folder) {
        return not_installed(failure(work.path_ / part, folder.error()));
      }
    }
    return work;
  }
  // Emptying the other path is what keeps the folder alive when create() returns: the moved-from
  // object is destroyed too and must remove nothing.
  WorkFolder(WorkFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  WorkFolder& operator=(WorkFolder&&) = delete;
  ~WorkFolder() {
    if (!path_.empty()) (void)platform::remove_tree(path_.string());
  }

  fs::path unpacked() const { return path_ / "new"; }
  fs::path kept() const { return path_ / "old"; }

 private:
  explicit WorkFolder(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// One file of the package on its way into the installation.
struct Move {
  fs::path relative;
  // Where the file it replaces is kept (a second name for it); empty when
  // the installation has no file of that name.
  fs::path backup;
  // Set only after the rename succeeded; undo() chooses by it between restoring the target and
  // merely dropping the backup.
  bool moved = false;
};

// The moves of one installation and what undoes them.
class Replacement {
 public:
  Replacement(const Installation& installation, const WorkFolder& work)
      : installation_(installation), work_(work), previous_(installation.previous_folder()) {}

  // Checks every target and gives each file it replaces a second name, in
  // the previous folder or, when that keeps an older one, in the work
  // folder. Nothing in the installation changes.
  std::expected<void, std::string> prepare(const std::vector<fs::path>& files) {
    // The previous folder may be left from an earlier update whose program never started. It is
    // then used as it is, and created_previous_ stays false so that undo() does not delete it.
    auto previous = kind_of(previous_);
    if (!previous) return not_installed(failure(previous_, previous.error()));
    if (*previous == Kind::Missing) {
      if (auto made = platform::create_folder(previous_.string(), 0755); !made) {
        return not_installed(failure(previous_, made.error()));
      }
      created_previous_ = true;
    } else if (*previous != Kind::Folder) {
      return not_installed(shown(previous_) + " is not a folder");
    }
    for (const auto& relative : files) {
      // Runs before the target itself is looked at, since a link among its folders would make that
      // look-up land elsewhere.
      if (auto checked = check_folders_on_the_way(relative); !checked) return checked;
      Move move{relative, {}, false};
      const fs::path target = installation_.folder / relative;
      auto kind = kind_of(target);
      if (!kind) return not_installed(failure(target, kind.error()));
      if (*kind == Kind::Folder || *kind == Kind::Other) {
        return not_installed(shown(target) + " is not a file");
      }
      if (*kind == Kind::File) {
        auto kept = kind_of(previous_ / relative);
        // Say version 1 ran, version 2 was installed but never started, and version 3 comes now:
        // the previous folder already holds version 1's file, so version 2's goes to the work
        // folder. That is enough for undo() and disappears with the work folder. A failed look-up
        // also chooses the work folder.
        move.backup = kept && *kept == Kind::Missing ? previous_ / relative : work_.kept() / relative;
        if (auto folders = platform::create_folders(move.backup.parent_path(), 0755); !folders) {
          return not_installed(failure(folders.error().folder, folders.error().error));
        }
        // With a hard link the old file stays in place under its own name, while its contents
        // survive the later rename over that name.
        if (auto linked = platform::hard_link(target.string(), move.backup.string()); !linked) {
          return not_installed("the previous version of " + failure(target, linked.error()));
        }
      }
      // Added only once the backup exists, so undo() never meets a backup that was not made.
      moves_.push_back(std::move(move));
    }
    return {};
  }

  // One rename per file; the first failure stops.
  std::expected<void, std::string> apply() {
    std::set<fs::path> touched;
    for (auto& move : moves_) {
      const fs::path target = installation_.folder / move.relative;
      // The package may bring folders the installation lacks; the rename below needs them to
      // exist.
      if (auto made = make_folders_on_the_way(move.relative); !made) return made;
      const fs::path unpacked = work_.unpacked() / move.relative;
      if (auto renamed = platform::rename_entry(unpacked.string(), target.string()); !renamed) {
        return not_installed(failure(target, renamed.error()));
      }
      move.moved = true;
      // A set, so that a folder receiving many files is flushed once, after the last rename.
      touched.insert(target.parent_path());
    }
    // The renames themselves must survive a crash.
    for (const auto& folder : touched) platform::flush_folder(folder.string());
    return {};
  }

  // Puts back what apply() moved and drops the second names prepare() made.
  // The error says what could not be put back.
  std::expected<void, std::string> undo() {
    // Undoing goes on after a failure, to restore as many files as possible; only the first
    // failure is reported.
    std::optional<std::string> first_failure;
    const auto note = [&](const fs::path& path, int error) {
      if (!first_failure) first_failure = failure(path, error);
    };
    for (auto move = moves_.rbegin(); move != moves_.rend(); ++move) {
      const fs::path target = installation_.folder / move->relative;
      // The installation had no such file, so the new one is removed instead of being replaced.
      if (move->moved && move->backup.empty()) {
        if (auto removed = platform::remove_file(target.string()); !removed) {
          note(target, removed.error());
        }
      } else if (move->moved) {
        // The backup is renamed over the new file, so the target name is never absent in between.
        if (auto renamed = platform::rename_entry(move->backup.string(), target.string()); !renamed) {
          note(target, renamed.error());
        }
      } else if (!move->backup.empty()) {
        (void)platform::remove_file(move->backup.string());
      }
    }
    // Backwards, because a folder must be empty to be removed: if "lib" and then "lib/fonts" were
    // made, "lib/fonts" goes first. The files moved into them are already gone by now.
    for (auto folder = created_folders_.rbegin(); folder != created_folders_.rend(); ++folder) {
      if (auto removed = platform::remove_empty_folder(folder->string()); !removed) {
        note(*folder, removed.error());
      }
    }
    if (created_previous_) (void)platform::remove_tree(previous_.string());
    if (first_failure) return std::unexpected(*first_failure);
    return {};
  }

 private:
  // A link on the way would carry a file out of the installation.
  std::expected<void, std::string> check_folders_on_the_way(const fs::path& relative) const {
    fs::path folder = installation_.folder;
    // For a file directly in the installation folder the parent path is empty and nothing is
    // checked.
    for (const auto& part : relative.parent_path()) {
      folder /= part;
      auto kind = kind_of(folder);
      if (!kind) return not_installed(failure(folder, kind.error()));
      // Nothing can exist below a missing folder, so the rest of the path needs no check; apply()
      // makes it.
      if (*kind == Kind::Missing) return {};
      if (*kind != Kind::Folder) return not_installed(shown(folder) + " is not a folder");
    }
    return {};
  }

  // Only folders made here are recorded, as undo() must leave those that were there before. EEXIST
  // is the usual case: prepare() found the folder, or an earlier move made it.
  std::expected<void, std::string> make_folders_on_the_way(const fs::path& relative) {
    fs::path folder = installation_.folder;
    for (const auto& part : relative.parent_path()) {
      folder /= part;
      if (auto made = platform::create_folder(folder.string(), 0755); made) {
        created_folders_.push_back(folder);
      } else if (made.error() != EEXIST) {
        return not_installed(failure(folder, made.error()));
      }
    }
    return {};
  }

  // Both are references, so the installation and the work folder must outlive this object;
  // install_package() declares it after them.
  const Installation& installation_;
  const WorkFolder& work_;
  const fs::path previous_;
  std::vector<Move> moves_;
  std::vector<fs::path> created_folders_;
  bool created_previous_ = false;
};

// Runs before anything in the installation is touched. The program must lie at the top of the
// package: for the program "app", a file "bin/app" does not count. Permissions that cannot be read
// count as not executable.
std::expected<void, std::string> check_program(const fs::path& unpacked,
                                               const std::vector<fs::path>& files,
                                               const std::string& program) {
  // The owner's execute bit: the package's own bits, as unpacked.
  constexpr unsigned kOwnerMayRun = 0100;
  for (const auto& file : files) {
    if (file != fs::path(program)) continue;
    const auto permissions = platform::permissions_of((unpacked / file).string());
    if (permissions && (*permissions & kOwnerMayRun) != 0) return {};
  }
  return std::unexpected("The update package holds no program \"" + program + "\"");
}

}  // namespace

// "/opt/app/tool" gives the folder "/opt/app" and the program "tool".
Installation Installation::of_executable(const fs::path& executable) {
  return Installation{executable.parent_path(), executable.filename().string()};
}

fs::path Installation::previous_folder() const {
  return folder.parent_path() / ("." + folder.filename().string() + ".previous");
}

std::expected<void, std::string> install_package(std::string_view package,
                                                 const Installation& installation,
                                                 const UpdateLimits& limits) {
  // Both hidden names are built from the folder's own name, which is empty for "/" and for a path
  // ending in "/".
  if (installation.folder.filename().empty() || installation.folder == installation.folder.root_path()) {
    return not_installed("the installation folder " + shown(installation.folder) +
                         " has no folder beside it to unpack into");
  }
  auto work = WorkFolder::create(installation);
  if (!work) return std::unexpected(work.error());
  auto files = unpack_package(package, work->unpacked(), limits);
  // The unpacking error is already a whole message, so it gets no further prefix. The installation
  // is still unchanged here and the work folder cleans up after itself.
  if (!files) return std::unexpected(files.error());
  if (auto program = check_program(work->unpacked(), *files, installation.program); !program) {
    return program;
  }
  Replacement replacement(installation, *work);
  auto done = replacement.prepare(*files);
  // A failed prepare() skips apply() but still reaches undo(), which then has only second names
  // and perhaps the previous folder to remove.
  if (done) done = replacement.apply();
  if (done) return {};
  if (auto undone = replacement.undo(); !undone) {
    return std::unexpected(done.error() + "; putting the previous version back failed: " +
                           undone.error());
  }
  return std::unexpected(done.error() + "; the installation is as it was");
}

std::expected<void, std::string> drop_previous_version(const Installation& installation) {
  const fs::path previous = installation.previous_folder();
  auto kind = kind_of(previous);
  if (!kind) return std::unexpected("Cannot remove the previous version: " +
                                    failure(previous, kind.error()));
  // A missing folder is the normal case at a start without an update before it, and counts as
  // success.
  if (*kind != Kind::Folder) return {};
  if (auto removed = platform::remove_tree(previous.string()); !removed) {
    return std::unexpected("Cannot remove the previous version: " +
                           failure(previous, removed.error()));
  }
  return {};
}

}  // namespace lumeno::updater
