/*
 * Builds real files, folders and symbolic links in a temporary folder and asks the status
 * functions about them. is_folder, exists and is_program_file answer for what a link points to,
 * while is_link answers for the link itself. The write check is compared with real permissions,
 * which are changed and put back during the test.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/file_status.h"
#include "support/temp_folder.h"

namespace lumeno::platform {
namespace {

namespace fs = std::filesystem;

TEST(FileStatus, WhatEachEntryIs) {
  const testing::TempFolder folder("file-status");
  const auto plain = folder.write("plain.txt", "x").string();
  const auto program = folder.write("program.sh", "#!/bin/sh\n").string();
  // Adding the bit keeps the read and write permissions the file already has; replacing them would
  // leave it executable only.
  fs::permissions(program, fs::perms::owner_exec, fs::perm_options::add);
  const auto sub = folder.make_folder("sub").string();
  const auto link_to_folder = folder.text() + "/to-sub";
  fs::create_directory_symlink(sub, link_to_folder);
  const auto link_to_program = folder.text() + "/to-program";
  fs::create_symlink(program, link_to_program);
  const auto dangling = folder.text() + "/dangling";
  // The target is never created, so exists is false for this path while is_link is still true.
  fs::create_symlink(folder.text() + "/nothing", dangling);

  struct Case {
    std::string path;
    bool folder, exists, program, link;
  };
  const std::vector<Case> cases = {
      {sub, true, true, false, false},
      {link_to_folder, true, true, false, true},
      {plain, false, true, false, false},
      {program, false, true, true, false},
      {link_to_program, false, true, true, true},
      {dangling, false, false, false, true},
      {folder.text() + "/missing", false, false, false, false},
      // Cut short by the system, it would name the folder itself.
      {folder.text() + std::string(1, '\0') + "/x", false, false, false, false},
  };
  for (const auto& each : cases) {
    SCOPED_TRACE(each.path);
    EXPECT_EQ(is_folder(each.path), each.folder);
    EXPECT_EQ(exists(each.path), each.exists);
    EXPECT_EQ(is_program_file(each.path), each.program);
    EXPECT_EQ(is_link(each.path), each.link);
  }
}

TEST(FileStatus, MayWriteFollowsTheSystemsAnswer) {
  const testing::TempFolder folder("file-status");
  EXPECT_TRUE(may_write(folder.text()));
  EXPECT_FALSE(may_write(folder.text() + "/missing"));
  EXPECT_FALSE(may_write(folder.text() + std::string(1, '\0')));
  // The three checks above hold for every user. From here on a permission bit decides, and root is
  // not bound by it.
  if (::geteuid() == 0) GTEST_SKIP() << "root may write anywhere";
  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::remove);
  EXPECT_FALSE(may_write(folder.text()));
  // EXPECT_FALSE does not leave the test when it fails, so this line runs and the folder is
  // writable again before its cleanup.
  fs::permissions(folder.path(), fs::perms::owner_write, fs::perm_options::add);
}

}  // namespace
}  // namespace lumeno::platform
