/*
 * Follows a missing file from its name to an installed package: search output and names are
 * parsed, a repository is chosen to fit the TeX Live release, and tlmgr then searches and
 * installs. The first tests feed fixed text or folders to the single steps. The fixture tests run
 * the real tlmgr against a local repository, each with its own home. There the package manager is
 * prepared first, and the resulting setup carries repository, mode and any reason it is unusable
 * into every later call.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/compile/package_install.h"
#include "commands/compile/package_manager_preparation.h"
#include "commands/compile/package_names.h"
#include "commands/compile/package_resolution.h"
#include "commands/compile/tlmgr_installation.h"
#include "commands/compile/tlmgr_search_output.h"
#include "commands/texlive/texlive_repository.h"
#include "compile_test_support.h"

namespace lumeno::compile {
namespace {

using test::LocalTexLiveRepository;
using test::ScratchFolder;
using test::TlmgrHome;
using texlive::configured_texlive_repository;
using texlive::repository_for_release;
using texlive::texlive_repository;

TEST(PackageResolution, SearchOutputNamesThePackageOfTheFirstMatchingLine) {
  // package tells two results apart: nullopt when no match counts, and an empty string when the
  // header above the match had no name.
  struct Case {
    const char* name;
    std::string output;
    std::string file;
    std::optional<std::string> package;
  };
  // The parser remembers the last header, a line ending in a colon, and returns it at the first
  // line that contains the file name. "tlmgr: foo.sty somewhere" has its colon inside, so it is no
  // header, and no header has come before it. A texlive.infra header does not replace the
  // remembered one: after "earlier:", a match below texlive.infra still gives "earlier". Matching
  // is by substring, so barfoo.sty counts for foo.sty.
  const std::vector<Case> cases = {
      {"header then indented file line", "foo:\n\ttexmf-dist/tex/latex/foo/foo.sty\n", "foo.sty",
       "foo"},
      {"status lines before the first header never count",
       "(running on Debian, switching to user mode!)\ntlmgr: foo.sty somewhere\nbar:\n"
       "\ttexmf-dist/tex/latex/bar/foo.sty\n",
       "foo.sty", "bar"},
      {"the first of two matching packages wins",
       "first:\n\ta/foo.sty\nsecond:\n\tb/foo.sty\n", "foo.sty", "first"},
      {"a longer name holding the file name counts", "pkg:\n\ttex/barfoo.sty\n", "foo.sty", "pkg"},
      {"texlive.infra alone: its lines do not count", "texlive.infra:\n\ttlpkg/foo.sty\n",
       "foo.sty", std::nullopt},
      {"texlive.infra after a header: that header's package",
       "earlier:\n\tx/other.sty\ntexlive.infra:\n\ttlpkg/foo.sty\n", "foo.sty", "earlier"},
      {"a header of colons only names the empty package", ":::\n\tfoo.sty\n", "foo.sty", ""},
      {"trailing colons all go, blanks are trimmed, CRLF lines", "  baz:: \r\n  foo.sty  \r\n",
       "foo.sty", "baz"},
      {"no line names the file", "foo:\n\tbar.sty\n", "foo.sty", std::nullopt},
      {"empty output", "", "foo.sty", std::nullopt},
      {"a last line without a line end counts", "foo:\n\tfoo.sty", "foo.sty", "foo"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(package_from_search_output(item.output, item.file), item.package);
  }
}

TEST(PackageResolution, FileStemsAndPackageNames) {
  struct StemCase {
    std::string file;
    std::optional<std::string> stem;
  };
  // The stem is the last path component without its last extension: foo.bar.sty gives foo.bar. A
  // trailing slash or "/." is passed over, so a/b/. gives b. A dot at the very start opens no
  // extension, which keeps .sty whole, and a path ending in ".." or without any component has no
  // stem.
  const std::vector<StemCase> stems = {
      {"foo.sty", "foo"},         {"foo.bar.sty", "foo.bar"}, {"chap1", "chap1"},
      {"figures/plot.png", "plot"}, {"dir/", "dir"},          {"a/b/.", "b"},
      {".sty", ".sty"},           {"..", std::nullopt},       {"x/..", std::nullopt},
      {"", std::nullopt},         {"/", std::nullopt},
  };
  for (const auto& item : stems) {
    SCOPED_TRACE(item.file);
    EXPECT_EQ(file_stem(item.file), item.stem);
  }

  struct NameCase {
    std::string name;
    bool valid;
  };
  // Names start with an ASCII letter or digit and go on with those, dots, underscores or hyphens.
  // The rule on the first character keeps a name from being read as an option by tlmgr. The last
  // case ends in a two-byte UTF-8 letter, which is outside ASCII.
  const std::vector<NameCase> names = {
      {"amsmath", true},   {"l3kernel", true}, {"pgf-blur", true}, {"a.b_c-d", true},
      {"9x", true},        {"", false},        {"-evil", false},   {".hidden", false},
      {"_x", false},       {"a b", false},     {"a/b", false},     {"a;rm", false},
      {"caf\xc3\xa9", false},
  };
  for (const auto& item : names) {
    SCOPED_TRACE(item.name);
    EXPECT_EQ(is_package_name(item.name), item.valid);
  }
}

// Two questions are asked of the same setting: texlive_repository gives an address to use in any
// case, while configured_texlive_repository tells whether one was set, so that a choice by release
// can step in when it was not.
TEST(PackageResolution, RepositoryAddressIsASettingWithABuiltInDefault) {
  platform::Environment environment;
  EXPECT_EQ(texlive_repository(environment), "https://mirror.ctan.org/systems/texlive/tlnet");
  EXPECT_EQ(configured_texlive_repository(environment), std::nullopt);
  // An empty value counts as unset for both functions.
  environment.set("LUMENO_TEXLIVE_REPOSITORY", "");
  EXPECT_EQ(texlive_repository(environment), "https://mirror.ctan.org/systems/texlive/tlnet");
  EXPECT_EQ(configured_texlive_repository(environment), std::nullopt);
  environment.set("LUMENO_TEXLIVE_REPOSITORY", "http://127.0.0.1:8080/tlnet");
  EXPECT_EQ(texlive_repository(environment), "http://127.0.0.1:8080/tlnet");
  EXPECT_EQ(configured_texlive_repository(environment), "http://127.0.0.1:8080/tlnet");
}

TEST(PackageResolution, RepositoryFollowsTheReleaseTlmgrReports) {
  // Parsing and choosing are checked in one go: the release read from version_output is what picks
  // the repository, and root is read independently of it.
  struct Case {
    const char* name;
    std::string version_output;
    std::optional<int> release;
    std::string root;
    std::string repository;
  };
  // Releases before 2026 go to the historic archive for their year; 2026, later years and an
  // unknown release go to the current mirror. The version must be a number to its end, so "2022a"
  // gives no release. The CRLF case shows that the carriage return becomes part of neither root
  // nor year, and the 2031 case that the last line needs no line end.
  const std::vector<Case> cases = {
      {"Debian 12",
       "tlmgr revision 63068 (2022-04-18 07:58:07 +0200)\n"
       "tlmgr using installation: /usr/share/texlive\n"
       "TeX Live (https://tug.org/texlive) version 2022\n",
       2022, "/usr/share/texlive",
       "https://ftp.tug.org/historic/systems/texlive/2022/tlnet-final"},
      {"last year's release", "tlmgr using installation: /home/ann/texlive/2025\r\n"
       "TeX Live (https://tug.org/texlive) version 2025\r\n",
       2025, "/home/ann/texlive/2025",
       "https://ftp.tug.org/historic/systems/texlive/2025/tlnet-final"},
      {"the current release", "TeX Live (https://tug.org/texlive) version 2026\n", 2026, "",
       "https://mirror.ctan.org/systems/texlive/tlnet"},
      {"a later release", "TeX Live (https://tug.org/texlive) version 2031", 2031, "",
       "https://mirror.ctan.org/systems/texlive/tlnet"},
      // A year in a path says nothing: only tlmgr's own line counts.
      {"no release line", "tlmgr using installation: /usr/local/texlive/2019\n", std::nullopt,
       "/usr/local/texlive/2019", "https://mirror.ctan.org/systems/texlive/tlnet"},
      {"a version that is no year", "TeX Live (https://tug.org/texlive) version 2022a\n",
       std::nullopt, "", "https://mirror.ctan.org/systems/texlive/tlnet"},
      {"nothing", "", std::nullopt, "", "https://mirror.ctan.org/systems/texlive/tlnet"},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const auto installation = parse_tlmgr_version(item.version_output);
    EXPECT_EQ(installation.release, item.release);
    EXPECT_EQ(installation.root, item.root);
    EXPECT_EQ(repository_for_release(installation.release), item.repository);
  }
}

TEST(PackageResolution, InstallationTakesPackagesOnlyWhenItsDatabaseIsWritable) {
  ScratchFolder installation;
  // The folder exists and is writable here, so the missing database file alone makes the answer
  // false.
  EXPECT_FALSE(installation_accepts_packages(installation.text())) << "no package database";
  installation.write("tlpkg/texlive.tlpdb", "name 00texlive.installation\n");
  EXPECT_TRUE(installation_accepts_packages(installation.text()));
  // Debian's TeX Live ships no package database: even root installs into its
  // own tree there.
  EXPECT_FALSE(installation_accepts_packages("/usr/share/texlive"));
}

// The real tlmgr against the local repository, on a fresh home, readied as a
// compile run readies it.
class PackageResolutionWithTlmgr : public ::testing::Test {
 protected:
  // Not just a getter: the first call in a test makes the user tree in home_, and later calls find
  // it there. The environment of home_ names the local repository, and passing that on as the
  // configured one keeps it ahead of the choice by release.
  PackageManagerSetup setup() const {
    return prepare_package_manager(PackageManagerSetup{"/usr/bin", "", home_.environment()},
                                   configured_texlive_repository(home_.environment()));
  }

  // GoogleTest builds a new fixture for each test, so no test sees the user tree or the packages
  // of another.
  TlmgrHome home_;
  ScratchFolder project_;
};

// Installs that succeed; these tests run alone (see tests/CMakeLists.txt).
using PackageResolutionInstallingPackages = PackageResolutionWithTlmgr;

TEST_F(PackageResolutionWithTlmgr, DebianTexLiveIsUsedInUserModeWithTheUserTreeMadeOnce) {
  const auto installation = probe_tlmgr_installation(PackageManagerSetup{"/usr/bin", "", home_.environment()});
  ASSERT_TRUE(installation);
  EXPECT_EQ(installation->release, 2022);
  EXPECT_EQ(installation->root, "/usr/share/texlive");

  // Checked before preparing, so that the database found afterwards is known to come from that
  // call. Probing the installation must not have made it.
  ASSERT_FALSE(std::filesystem::exists(home_.user_database()));
  // A copy, so removing the setting leaves home_ unchanged for the setup() call further down.
  // Without a configured address, the probed release 2022 selects the archive of that year.
  auto without_setting = home_.environment();
  without_setting.remove("LUMENO_TEXLIVE_REPOSITORY");
  const auto prepared =
      prepare_package_manager(PackageManagerSetup{"/usr/bin", "", without_setting}, std::nullopt);
  EXPECT_EQ(prepared.repository, "https://ftp.tug.org/historic/systems/texlive/2022/tlnet-final");
  EXPECT_TRUE(prepared.user_mode);
  EXPECT_EQ(prepared.unusable, "");
  EXPECT_TRUE(std::filesystem::exists(home_.user_database()));

  // Made once: tlmgr refuses to make it over an existing one.
  const auto again = setup();
  // The configured address wins over the one for the release, although the installation is the
  // same.
  EXPECT_EQ(again.repository, LocalTexLiveRepository::instance().address());
  EXPECT_TRUE(again.user_mode);
  EXPECT_EQ(again.unusable, "");
  // The mode option has to stand before the action. tlmgr_spec adds it from user_mode, so callers
  // pass the action and its arguments alone.
  EXPECT_EQ(tlmgr_spec(again, {"install", "x"}).arguments,
            (std::vector<std::string>{"--usermode", "install", "x"}));
}

TEST_F(PackageResolutionWithTlmgr, UserTreeThatCannotBeMadeIsTheReasonOfEveryFailure) {
  // A file where the tree's folder would go.
  home_.folder().write("texmf", "not a folder");
  const auto prepared = setup();
  // Preparation does not fail outright. It returns a setup whose unusable text holds the reason,
  // and an empty text means that it can be used.
  ASSERT_TRUE(prepared.unusable.starts_with("tlmgr init-usertree failed: ")) << prepared.unusable;
  // A search has no place for an error, so the reason is lost here and the result looks like "not
  // found". Installing passes the text on unchanged.
  EXPECT_EQ(resolve_package_for_file(prepared, "lumenodemo.sty"), std::nullopt);
  const auto installed = install_package(prepared, "lumenodemo");
  ASSERT_FALSE(installed);
  EXPECT_EQ(installed.error(), prepared.unusable);
}

TEST_F(PackageResolutionWithTlmgr, SearchFindsThePackageOfAFileElseTheStemIsOffered) {
  // resolve_package_for_file reports what the search found and nothing else; resolve_package_task
  // adds the fallback to the file's stem. For lumenodemo.sty both agree, so the absent file below
  // is what separates them: nullopt from the first, "lumenoabsent" from the second.
  EXPECT_EQ(resolve_package_for_file(setup(), "lumenodemo.sty"), "lumenodemo");
  EXPECT_EQ(resolve_package_task(setup(), "lumenodemo.sty"), "lumenodemo");

  EXPECT_EQ(resolve_package_for_file(setup(), "lumenoabsent.sty"), std::nullopt);
  EXPECT_EQ(resolve_package_task(setup(), "lumenoabsent.sty"), "lumenoabsent");
  // A stem that is no package name never reaches the package manager.
  EXPECT_EQ(resolve_package_task(setup(), "-evil.sty"), std::nullopt);
}

TEST_F(PackageResolutionInstallingPackages, InstalledPackageIsFoundByKpsewhichAfterwards) {
  // Without this check first, a file already visible to kpsewhich would let the test pass with no
  // install at all.
  EXPECT_FALSE(confirm_file_found(setup(), "lumenodemo.sty", project_.text()));
  const auto installed = install_package_task(setup(), "lumenodemo", "lumenodemo.sty",
                                              project_.text());
  ASSERT_TRUE(installed) << installed.error();
  // The path lies in the user tree under the home, which shows that user mode was in effect and
  // the system tree was not the target.
  EXPECT_TRUE(std::filesystem::exists(home_.folder().path() /
                                      "texmf/tex/latex/lumenodemo/lumenodemo.sty"));
  EXPECT_TRUE(confirm_file_found(setup(), "lumenodemo.sty", project_.text()));
}

TEST_F(PackageResolutionWithTlmgr, FailedInstallsSayWhy) {
  // error_start must open the message, and error_part may stand anywhere in it. They are separate
  // because tlmgr's own output comes between our prefix and the telling phrase.
  struct Case {
    const char* name;
    PackageManagerSetup setup;
    std::string package;
    std::string file;
    std::string error_start;
    std::string error_part;
  };
  // Each setup() returns a separate value, so changing the folder or repository in one leaves the
  // other cases as they were.
  auto no_tlmgr = setup();
  no_tlmgr.bin_folder = project_.text();
  auto tampered = setup();
  tampered.repository = LocalTexLiveRepository::tampered().address();
  // The lumenofixed case is why an exit code of 0 is not taken as success: install_package_task
  // looks for the file afterwards and fails if it is still not found. That needs both names, the
  // package to install and the file to look for.
  const std::vector<Case> cases = {
      {"a package the repository lacks", setup(), "lumenoabsent", "lumenoabsent.sty",
       "tlmgr install failed: ", "package lumenoabsent not present in repository"},
      {"code 0 from tlmgr but nothing installed (not relocatable)", setup(), "lumenofixed",
       "lumenofixed.sty", "tlmgr install ended without error, but lumenofixed.sty is still not found",
       ""},
      {"a package database whose signature does not match", tampered, "lumenodemo",
       "lumenodemo.sty", "tlmgr install failed: ", "signature verification error"},
      {"no tlmgr in the bin folder", no_tlmgr, "lumenodemo", "lumenodemo.sty",
       "Failed to run tlmgr: No such file or directory (os error 2)", ""},
      {"a name that would be an option", setup(), "-h", "-h.sty",
       "\"-h\" is not a TeX Live package name", ""},
  };
  for (const auto& item : cases) {
    SCOPED_TRACE(item.name);
    const auto installed = install_package_task(item.setup, item.package, item.file,
                                                project_.text());
    ASSERT_FALSE(installed);
    EXPECT_TRUE(installed.error().starts_with(item.error_start)) << installed.error();
    // Searching for an empty error_part succeeds at position 0, so cases without one are judged by
    // their start alone.
    EXPECT_NE(installed.error().find(item.error_part), std::string::npos) << installed.error();
  }
  // Two of the cases ask for lumenodemo, a package that can be installed, so this shows that
  // neither left its files behind.
  EXPECT_FALSE(std::filesystem::exists(home_.folder().path() / "texmf/tex/latex/lumenodemo"));
}

}  // namespace
}  // namespace lumeno::compile
