#include <gtest/gtest.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "commands/compile/package_install.h"
#include "commands/compile/package_names.h"
#include "commands/compile/package_resolution.h"
#include "commands/compile/texlive_repository.h"
#include "commands/compile/tlmgr_search_output.h"
#include "compile_test_support.h"

namespace lumeno::compile {
namespace {

using test::LocalTexLiveRepository;
using test::ScratchFolder;
using test::TlmgrHome;

TEST(PackageResolution, SearchOutputNamesThePackageOfTheFirstMatchingLine) {
  struct Case {
    const char* name;
    std::string output;
    std::string file;
    std::optional<std::string> package;
  };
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

TEST(PackageResolution, RepositoryAddressIsASettingWithABuiltInDefault) {
  platform::Environment environment;
  EXPECT_EQ(texlive_repository(environment), "https://mirror.ctan.org/systems/texlive/tlnet");
  environment.set("LUMENO_TEXLIVE_REPOSITORY", "");
  EXPECT_EQ(texlive_repository(environment), "https://mirror.ctan.org/systems/texlive/tlnet");
  environment.set("LUMENO_TEXLIVE_REPOSITORY", "http://127.0.0.1:8080/tlnet");
  EXPECT_EQ(texlive_repository(environment), "http://127.0.0.1:8080/tlnet");
}

// The real tlmgr in user mode against the local repository.
class PackageResolutionWithTlmgr : public ::testing::Test {
 protected:
  PackageManagerSetup setup() const {
    return PackageManagerSetup{"/usr/bin", texlive_repository(home_.environment()),
                               home_.environment(), {}};
  }

  TlmgrHome home_;
  ScratchFolder project_;
};

// Installs that succeed; these tests run alone (see tests/CMakeLists.txt).
using PackageResolutionInstallingPackages = PackageResolutionWithTlmgr;

TEST_F(PackageResolutionWithTlmgr, SearchFindsThePackageOfAFileElseTheStemIsOffered) {
  EXPECT_EQ(resolve_package_for_file(setup(), "lumenodemo.sty"), "lumenodemo");
  EXPECT_EQ(resolve_package_task(setup(), "lumenodemo.sty"), "lumenodemo");

  EXPECT_EQ(resolve_package_for_file(setup(), "lumenoabsent.sty"), std::nullopt);
  EXPECT_EQ(resolve_package_task(setup(), "lumenoabsent.sty"), "lumenoabsent");
  // A stem that is no package name never reaches the package manager.
  EXPECT_EQ(resolve_package_task(setup(), "-evil.sty"), std::nullopt);
}

TEST_F(PackageResolutionInstallingPackages, InstalledPackageIsFoundByKpsewhichAfterwards) {
  EXPECT_FALSE(confirm_file_found(setup(), "lumenodemo.sty", project_.text()));
  const auto installed = install_package_task(setup(), "lumenodemo", "lumenodemo.sty",
                                              project_.text());
  ASSERT_TRUE(installed) << installed.error();
  EXPECT_TRUE(std::filesystem::exists(home_.folder().path() /
                                      "texmf/tex/latex/lumenodemo/lumenodemo.sty"));
  EXPECT_TRUE(confirm_file_found(setup(), "lumenodemo.sty", project_.text()));
}

TEST_F(PackageResolutionWithTlmgr, FailedInstallsSayWhy) {
  struct Case {
    const char* name;
    PackageManagerSetup setup;
    std::string package;
    std::string file;
    std::string error_start;
    std::string error_part;
  };
  auto no_tlmgr = setup();
  no_tlmgr.bin_folder = project_.text();
  const std::vector<Case> cases = {
      {"a package the repository lacks", setup(), "lumenoabsent", "lumenoabsent.sty",
       "tlmgr install failed: ", "package lumenoabsent not present in repository"},
      {"code 0 from tlmgr but nothing installed (not relocatable)", setup(), "lumenofixed",
       "lumenofixed.sty", "tlmgr install ended without error, but lumenofixed.sty is still not found",
       ""},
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
    EXPECT_NE(installed.error().find(item.error_part), std::string::npos) << installed.error();
  }
  EXPECT_FALSE(std::filesystem::exists(home_.folder().path() / "texmf/tex/latex/lumenodemo"));
}

}  // namespace
}  // namespace lumeno::compile
