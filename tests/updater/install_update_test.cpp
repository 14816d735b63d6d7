// Installing update packages into a stand-in installation: harmful packages
// leave it as it was; a good one replaces its files and keeps the previous
// ones until the new program starts.

#include "commands/updater/install_update.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "support/test_archive.h"
#include "updater/updater_test_support.h"

namespace lumeno::updater {
namespace {

using Entry = testing::ArchiveEntry;
using updater_test::names_in;
using updater_test::read_file;
using updater_test::snapshot;
using updater_test::TempDir;
using updater_test::write_file;

class InstallUpdateTest : public ::testing::Test {
 protected:
  InstallUpdateTest() {
    write_file(folder() / "lumeno", "old program");
    std::filesystem::permissions(folder() / "lumeno", std::filesystem::perms(0755));
    write_file(folder() / "share" / "data.txt", "old data");
    // No package in these tests names this file, so it has to outlive an update: installing
    // replaces file by file and does not swap the whole folder.
    write_file(folder() / "settings.local", "the user's own file");
    write_file(dir_.path() / "outside.txt", "outside");
  }

  std::filesystem::path folder() const { return dir_.path() / "lumeno"; }
  Installation installation() const { return Installation{folder(), "lumeno"}; }

  // Builds an archive and returns its bytes, which is what install_package takes. The counter
  // gives each archive a name of its own (package-0.tar.gz, package-1.tar.gz). The files stay in
  // the temporary folder, so tests that compare snapshots of it drop the names that start with
  // `package-`.
  std::string package(const std::vector<Entry>& entries) {
    const auto path = dir_.path() / ("package-" + std::to_string(count_++) + ".tar.gz");
    testing::build_archive(path, testing::ArchiveFormat::TarGz, entries);
    return read_file(path);
  }

  // Covers two ways a file can arrive: over an existing one (lumeno, share/data.txt), and into a
  // folder, share/new, that has no entry of its own and so has to be made. The 0600 on added.txt
  // is there to differ from the mode expected after the install.
  std::vector<Entry> good_entries() const {
    return {{"lumeno", "new program"},
            {"share", "", Entry::Folder},
            {"share/data.txt", "new data", Entry::File, 0644},
            {"share/new/added.txt", "added", Entry::File, 0600}};
  }

  TempDir dir_;
  int count_ = 0;
};

TEST_F(InstallUpdateTest, ReplacesTheFilesAndKeepsThePreviousOnes) {
  ASSERT_TRUE(install_package(package(good_entries()), installation(), {}).has_value());

  EXPECT_EQ(read_file(folder() / "lumeno"), "new program");
  EXPECT_EQ(read_file(folder() / "share" / "data.txt"), "new data");
  EXPECT_EQ(read_file(folder() / "share" / "new" / "added.txt"), "added");
  EXPECT_EQ(read_file(folder() / "settings.local"), "the user's own file");
  const auto mode = [](const std::filesystem::path& path) {
    struct stat info {};
    ::stat(path.c_str(), &info);
    // The mask drops the file type but keeps the set-id and sticky bits, so comparing with a plain
    // 0755 rules those out too.
    return info.st_mode & 07777;
  };
  EXPECT_EQ(mode(folder() / "lumeno"), 0755u);
  EXPECT_EQ(mode(folder() / "share" / "data.txt"), 0644u);
  // Packed as 0600 but expected as 0644: the installed mode is not a plain copy of the archive's.
  EXPECT_EQ(mode(folder() / "share" / "new" / "added.txt"), 0644u);

  // The files it replaced, and only those, wait beside it; the work folder
  // is gone.
  const auto previous = installation().previous_folder();
  EXPECT_EQ(previous, dir_.path() / ".lumeno.previous");
  // A snapshot maps each relative path to the file's content, or to `folder`. settings.local is
  // absent because the package did not touch it, and share/new because there was nothing to
  // replace.
  EXPECT_EQ(snapshot(previous), (std::map<std::string, std::string>{
                                    {"lumeno", "old program"},
                                    {"share", "folder"},
                                    {"share/data.txt", "old data"}}));
  EXPECT_EQ(names_in(dir_.path()),
            (std::vector<std::string>{".lumeno.previous", "lumeno", "outside.txt", "package-0.tar.gz"}));

  // A second update before the first one ran keeps the files that last ran.
  ASSERT_TRUE(install_package(package({{"lumeno", "newer program"}}), installation(), {}));
  EXPECT_EQ(read_file(folder() / "lumeno"), "newer program");
  // Had the second install saved what it replaced, this would read "new program", a version that
  // never started.
  EXPECT_EQ(read_file(previous / "lumeno"), "old program");

  // The new program started: the previous version goes.
  ASSERT_TRUE(drop_previous_version(installation()).has_value());
  EXPECT_FALSE(std::filesystem::exists(previous));
  // With nothing left to drop the call still succeeds, so it can be repeated.
  EXPECT_TRUE(drop_previous_version(installation()).has_value());
}

TEST_F(InstallUpdateTest, HarmfulPackagesLeaveTheInstallationAsItWas) {
  UpdateLimits limits;
  // Low limits keep the cases small. `huge` is 65536 + 1 = 65537 bytes, one over; `many` holds the
  // program and nine files, 10 entries against a limit of 8.
  limits.unpacked_bytes = 64 * 1024;
  limits.entries = 8;
  const std::string huge(limits.unpacked_bytes + 1, 'x');
  std::vector<Entry> many;
  for (int index = 0; index < 9; ++index) many.push_back({"file" + std::to_string(index), "x"});
  // With the program in it, the package has no other defect than its number of entries.
  many.insert(many.begin(), {"lumeno", "new program"});

  struct Case {
    const char* name;
    std::vector<Entry> entries;
    std::string error;
  };
  // Where a case carries a proper program, the other entry is the only ground for refusal. For
  // links the second field is the target: with `share` pointing at /etc, writing share/data.txt
  // would land in /etc. `./lumeno` names the same file as `lumeno`, hence a duplicate. A program
  // with mode 0644 has no execute bit and is reported just like a missing one.
  const std::vector<Case> cases = {
      {"a .. entry", {{"lumeno", "new program"}, {"../outside.txt", "overwritten"}},
       "The update package holds an entry outside its folder: \"../outside.txt\""},
      {"a .. inside a name", {{"lumeno", "new program"}, {"share/../../outside.txt", "overwritten"}},
       "The update package holds an entry outside its folder: \"share/../../outside.txt\""},
      {"an absolute name", {{"lumeno", "new program"}, {"/tmp/lumeno-absolute", "x"}},
       "The update package holds an entry outside its folder: \"/tmp/lumeno-absolute\""},
      {"a symbolic link", {{"share", "/etc", Entry::Symlink}, {"share/data.txt", "through"}},
       "The update package holds a link: \"share\""},
      {"a link out of the folder", {{"lumeno", "../outside.txt", Entry::Symlink}},
       "The update package holds a link: \"lumeno\""},
      {"a hard link", {{"lumeno", "new program"}, {"share/data.txt", "lumeno", Entry::Hardlink}},
       "The update package holds a link: \"share/data.txt\""},
      {"a device", {{"lumeno", "new program"}, {"null", "", Entry::Device}},
       "The update package holds a device or other special file: \"null\""},
      {"a huge entry", {{"lumeno", "new program"}, {"huge", huge}},
       "The update package unpacks to more than 65536 bytes"},
      {"too many entries", many, "The update package has more than 8 entries"},
      {"a name twice", {{"lumeno", "new program"}, {"./lumeno", "again"}},
       "The update package holds \"./lumeno\" twice"},
      {"no program", {{"share/data.txt", "new data"}},
       "The update package holds no program \"lumeno\""},
      {"a program that cannot run", {{"lumeno", "new program", Entry::File, 0644}},
       "The update package holds no program \"lumeno\""},
      {"a file where the installation has a folder", {{"lumeno", "new program"}, {"share", "x"}},
       "The update could not be installed: \"" + (folder() / "share").string() +
           "\" is not a file; the installation is as it was"},
  };
  // Taken before any archive is built, so it holds no package file. One snapshot serves all cases,
  // since each must leave the folder unchanged for the next.
  const auto before = snapshot(dir_.path());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto installed = install_package(package(c.entries), installation(), limits);
    ASSERT_FALSE(installed.has_value());
    EXPECT_EQ(installed.error(), c.error);
    auto after = snapshot(dir_.path());
    std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("package-"); });
    EXPECT_EQ(after, before);
    // An absolute name would land outside the temporary folder, where the snapshot cannot see it,
    // so it is checked by itself.
    EXPECT_FALSE(std::filesystem::exists("/tmp/lumeno-absolute"));
  }
}

TEST_F(InstallUpdateTest, NeverWritesThroughALinkInTheInstallation) {
  // The installation's own folder "share" is a link to a folder elsewhere.
  std::filesystem::remove_all(folder() / "share");
  std::filesystem::create_directory(dir_.path() / "elsewhere");
  std::filesystem::create_directory_symlink(dir_.path() / "elsewhere", folder() / "share");
  // Takes in `elsewhere` as well, so a file written through the link would show up there.
  const auto before = snapshot(dir_.path());

  // The program comes before `share` in the package, yet the comparison below demands that it is
  // still the old one: the refusal holds for the whole package, not just from the offending entry
  // on.
  const auto installed = install_package(package(good_entries()), installation(), {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(installed.error(), "The update could not be installed: \"" +
                                   (folder() / "share").string() +
                                   "\" is not a folder; the installation is as it was");
  auto after = snapshot(dir_.path());
  std::erase_if(after, [](const auto& entry) { return entry.first.starts_with("package-"); });
  EXPECT_EQ(after, before);
}

TEST_F(InstallUpdateTest, RefusesWhatIsNoPackage) {
  const auto before = snapshot(folder());
  const auto installed = install_package("these bytes are no archive", installation(), {});
  ASSERT_FALSE(installed.has_value());
  EXPECT_TRUE(installed.error().starts_with("The update package cannot be read: ")) << installed.error();
  EXPECT_EQ(snapshot(folder()), before);
}

TEST_F(InstallUpdateTest, LeavesAPreviousFolderThatIsALinkAlone) {
  std::filesystem::create_directory(dir_.path() / "target");
  write_file(dir_.path() / "target" / "precious", "keep me");
  std::filesystem::create_directory_symlink(dir_.path() / "target",
                                            installation().previous_folder());
  // A link in this place counts as nothing to drop. The call succeeds without following it, since
  // deleting through the link would take files the updater never put there.
  EXPECT_TRUE(drop_previous_version(installation()).has_value());
  EXPECT_EQ(read_file(dir_.path() / "target" / "precious"), "keep me");
  // Nor does an update keep its files there.
  const auto installed = install_package(package(good_entries()), installation(), {});
  // Without a usable place for the replaced files the install is refused as a whole: the program
  // is still the old one and nothing was added to `target`.
  ASSERT_FALSE(installed.has_value());
  EXPECT_EQ(read_file(folder() / "lumeno"), "old program");
  EXPECT_EQ(names_in(dir_.path() / "target"), std::vector<std::string>{"precious"});
}

}  // namespace
}  // namespace lumeno::updater
