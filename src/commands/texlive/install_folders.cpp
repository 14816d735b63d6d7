/*
 * Works out the paths an installation uses and looks up what it left on disk. A run first creates
 * its work folder, where the unpacked installer is later searched for; the finished installation
 * is then probed for pdflatex. The searches answer with nothing instead of an error when a folder
 * cannot be read.
 */
#include "commands/texlive/install_folders.h"

#include <filesystem>
#include <system_error>

#include "commands/texlive/texlive_candidates.h"
#include "platform/file_io.h"
#include "platform/os_error.h"

namespace lumeno::texlive {
namespace {

std::string temporary_folder(const platform::Environment& environment) {
  auto folder = environment.get("TMPDIR");
  // A TMPDIR that is set but empty counts as unset; otherwise the work folder's path would become
  // relative to the current folder.
  if (folder && !folder->empty()) return *folder;
  return "/tmp";
}

bool path_exists(const std::filesystem::path& path) {
  // The error_code overload does not throw on a file system error: a path that cannot be examined
  // counts as absent.
  std::error_code error;
  return std::filesystem::exists(path, error);
}

}  // namespace

std::string installation_folder(const std::string& home) { return home + "/texlive/2025"; }

std::string work_folder_name(std::chrono::system_clock::time_point now) {
  const auto milliseconds =
      std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count();
  return "lumeno-tl-" + std::to_string(milliseconds < 0 ? 0 : milliseconds);
}

std::expected<std::string, std::string> create_work_folder(
    const platform::Environment& environment, std::chrono::system_clock::time_point now) {
  const std::string parent = temporary_folder(environment);
  std::error_code error;
  // An existing parent is no error here. Only the work folder itself has to be new, which is why
  // it is made by a separate call.
  std::filesystem::create_directories(parent, error);
  if (error) {
    return std::unexpected("Failed to create temp directory: " +
                           platform::os_error_text(error.value()));
  }
  // Two runs started within the same millisecond get the same name, and the second then fails
  // instead of sharing the folder.
  const std::string folder = (std::filesystem::path(parent) / work_folder_name(now)).string();
  if (auto made = platform::create_folder(folder, 0700); !made) {
    return std::unexpected("Failed to create temp directory: " +
                           platform::os_error_text(made.error()));
  }
  return folder;
}

std::string install_profile(const std::string& texdir, const std::string& home) {
  // With home /home/u and texdir /home/u/texlive/2025, TEXMFLOCAL becomes
  // /home/u/texlive/texmf-local, beside the year's folder and not inside it.
  return "selected_scheme scheme-basic\n"
         "TEXDIR " + texdir + "\n"
         "TEXMFLOCAL " + home + "/texlive/texmf-local\n"
         "TEXMFSYSVAR " + texdir + "/texmf-var\n"
         "TEXMFSYSCONFIG " + texdir + "/texmf-config\n"
         "TEXMFVAR " + texdir + "/texmf-var\n"
         "TEXMFCONFIG " + texdir + "/texmf-config\n"
         "TEXMFHOME " + home + "/texmf\n";
}

std::optional<std::string> find_unpacked_folder(const std::string& work_folder) {
  std::error_code error;
  std::filesystem::directory_iterator entries(work_folder, error);
  if (error) return std::nullopt;
  // Entries come in no particular order, so with several matches the choice is not fixed. Plain
  // files with such a name are passed over.
  for (const auto& entry : entries) {
    if (!entry.path().filename().string().starts_with("install-tl-")) continue;
    std::error_code type_error;
    if (entry.is_directory(type_error)) return entry.path().string();
  }
  return std::nullopt;
}

std::optional<std::string> find_installed_bin_dir(const std::string& installation_folder) {
  for (const auto& platform_folder : texlive_platform_folders()) {
    const std::string bin_folder = installation_folder + "/bin/" + platform_folder;
    if (path_exists(std::filesystem::path(bin_folder) / "pdflatex")) return bin_folder;
  }
  return std::nullopt;
}

}  // namespace lumeno::texlive
