// TeX Live detection: the candidate folders in their order, the checks that
// accept or pass over a folder, the version probe, and both commands, with
// stand-in pdflatex scripts in scratch folders and Debian's real TeX Live.

#include "commands/texlive/texlive_detection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "commands/texlive/texlive_candidates.h"
#include "commands/texlive/texlive_commands.h"
#include "commands/texlive/texlive_probe.h"
#include "platform/file_status.h"
#include "texlive_test_support.h"

namespace lumeno::texlive {
namespace {

using toolchain_test::CommandCaller;
using toolchain_test::Scratch;
using Strings = std::vector<std::string>;

// Whatever the machine has under /usr/local/texlive comes first in every
// candidate list; the tests check what follows it.
Strings system_root_candidates() {
  // The expected prefix comes from the scanner itself, so the candidate tests hold with or without
  // a system installation. The scanner's own order is checked against scratch folders in the scan
  // tests.
  return scan_texlive_root("/usr/local/texlive", texlive_platform_folders());
}

// Guards the tests that expect a stub or /usr/bin as the first answer; they skip when this is
// true.
bool machine_has_system_texlive() { return !system_root_candidates().empty(); }

// A folder with a pdflatex script that prints `output` and notes each run in
// a file beside it, so a test can tell whether it was probed.
std::string fake_texlive_bin(const Scratch& scratch, const std::string& folder,
                             const std::string& printf_output) {
  // `folder` is relative to the scratch folder, and the returned path is what goes into candidate
  // lists. The output text is used as a shell printf format inside single quotes, so \\n in the
  // C++ source reaches printf as \n, while a percent sign or a single quote in it would change the
  // script.
  const std::string bin = scratch.folder(folder);
  scratch.script(folder + "/pdflatex",
                 "echo run >> '" + bin + "/probed'\nprintf '" + printf_output + "'");
  return bin;
}

// The script creates the marker when it runs, so its absence proves that pdflatex wasn't started.
bool was_probed(const std::string& bin) { return std::filesystem::exists(bin + "/probed"); }

// A year folder is a name made of digits, of whatever length, that is a folder or a link to one
// and holds a platform folder that was asked for.
TEST(TexLiveDetectionScan, OrdersYearFoldersNewestFirstAndKeepsOnlyDigitNames) {
  Scratch scratch;
  const std::string root = scratch.folder("texlive");
  // The last two names contain characters other than digits, so their otherwise complete trees
  // must not show up in the result.
  for (const std::string year : {"2023", "2025", "202", "999", "texmf-local", "2024-old"}) {
    scratch.folder("texlive/" + year + "/bin/plain");
  }
  scratch.write("texlive/2024", "a file named like a year");
  scratch.folder("elsewhere/bin/plain");
  // The link stands for a year folder kept elsewhere. It counts like a real folder and is reported
  // under the link's own name.
  std::filesystem::create_directory_symlink(scratch / "elsewhere", scratch / "texlive/2030");
  scratch.folder("texlive/2025/bin/second");     // two platform folders in one year: given order
  scratch.folder("texlive/2026/bin/unrelated");  // a year without the machine's folder

  const Strings found = scan_texlive_root(root, {"plain", "second"});

  // 999 comes before 2030 because names are compared as text and 9 is greater than 2. 202 comes
  // last because it is a prefix of 2023. The plain file 2024 and the year 2026 without a matching
  // platform folder are left out.
  EXPECT_EQ(found, (Strings{root + "/999/bin/plain", root + "/2030/bin/plain",
                            root + "/2025/bin/plain", root + "/2025/bin/second",
                            root + "/2023/bin/plain", root + "/202/bin/plain"}));
  // A root that doesn't exist, or that is a file, gives an empty list rather than an error.
  EXPECT_TRUE(scan_texlive_root(scratch / "missing", {"plain"}).empty());
  EXPECT_TRUE(scan_texlive_root(scratch / "texlive/2024", {"plain"}).empty());
}

// This is the order the scan above relies on. It isn't numeric: 0100 is less than 100 because
// their first bytes differ, 0 against 1, although both mean one hundred.
TEST(TexLiveDetectionScan, ComparesYearNamesByteByByteWithTheLongerNameGreater) {
  struct Case {
    std::string left, right;
    std::strong_ordering expected;
  };
  const std::vector<Case> cases = {
      {"2025", "2024", std::strong_ordering::greater},
      {"999", "2025", std::strong_ordering::greater},
      {"2025", "202", std::strong_ordering::greater},
      {"202", "2025", std::strong_ordering::less},
      {"2025", "2025", std::strong_ordering::equal},
      {"0100", "100", std::strong_ordering::less},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.left + " vs " + c.right);
    EXPECT_EQ(compare_year_folders(c.left, c.right), c.expected);
  }
}

// The order is the system root, then the years under HOME, then PATH. Nothing is trimmed,
// normalised, checked or dropped as a duplicate at this stage, since that is left to the search
// that walks the list.
TEST(TexLiveDetectionCandidates, ScansHomeThenTakesEveryPathPieceInOrder) {
  Scratch home;
  // Year folders are found by the machine's platform name, so the test has to build its folders
  // with a real one. `at` throws on an empty list, which fails the test instead of reading past
  // the end.
  const std::string platform_folder = texlive_platform_folders().at(0);
  home.folder("texlive/2024/bin/" + platform_folder);
  home.folder("texlive/2025/bin/" + platform_folder);
  const std::string newest = home / ("texlive/2025/bin/" + platform_folder);
  const std::string older = home / ("texlive/2024/bin/" + platform_folder);

  struct Case {
    std::string name;
    std::optional<std::string> home;
    std::optional<std::string> path;
    Strings expected;  // after the system root's folders
  };
  // The first PATH has six colons and so gives seven pieces: three are empty, and " /x " keeps its
  // blanks. A PATH with a bad byte counts as empty as a whole, so its good piece /usr/bin is lost
  // as well, and one empty piece remains.
  const std::vector<Case> cases = {
      {"home years newest first, then PATH pieces unchanged",
       home.path(),
       ":/opt/tex/bin::bin: /x :/usr/bin/:",
       {newest, older, "", "/opt/tex/bin", "", "bin", " /x ", "/usr/bin/", ""}},
      {"HOME with a final slash", home.path() + "/", "/usr/bin", {newest, older, "/usr/bin"}},
      {"a relative HOME is not scanned", "relative/home", "/usr/bin", {"/usr/bin"}},
      {"HOME that is not UTF-8 is not scanned", home.path() + "/\xFF", "/usr/bin", {"/usr/bin"}},
      {"no HOME, no PATH: one empty piece", std::nullopt, std::nullopt, {""}},
      {"PATH that is not UTF-8 counts as empty", std::nullopt, "/usr/bin:/opt/\xFF", {""}},
      {"a duplicate entry stays", std::nullopt, "/usr/bin:/usr/bin", {"/usr/bin", "/usr/bin"}},
  };
  const Strings system = system_root_candidates();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Environment environment;
    // An empty optional leaves the variable unset, which is a different case from setting it to an
    // empty string.
    if (c.home) environment.set("HOME", *c.home);
    if (c.path) environment.set("PATH", *c.path);
    Strings expected = system;
    expected.insert(expected.end(), c.expected.begin(), c.expected.end());
    EXPECT_EQ(texlive_candidates(environment), expected);
  }
}

// Changes the process's current folder for one test and back again.
class CurrentFolder {
 public:
  // The old folder is stored before the change, so the destructor has somewhere to go back to. The
  // change is process-wide, so a test using this must not run beside another one in the same
  // process.
  explicit CurrentFolder(const std::string& folder) : previous_(std::filesystem::current_path()) {
    std::filesystem::current_path(folder);
  }
  // A copy would restore the folder a second time, at a moment nobody chose.
  CurrentFolder(const CurrentFolder&) = delete;
  CurrentFolder& operator=(const CurrentFolder&) = delete;
  ~CurrentFolder() { std::filesystem::current_path(previous_); }

 private:
  std::filesystem::path previous_;
};

// Both folders hold a working script that claims to be TeX Live, so an empty answer can come from
// nothing but the refusal of relative folders.
TEST(TexLiveDetectionCandidates, NeverRunsAPdflatexFromTheCurrentFolder) {
  Scratch scratch;
  const std::string here = fake_texlive_bin(scratch, "project", "pdfTeX (TeX Live)\\n");
  const std::string below = fake_texlive_bin(scratch, "project/bin", "pdfTeX (TeX Live)\\n");
  // Declared after `scratch`, so it is destroyed first and the process has left the folder before
  // `scratch` goes.
  const CurrentFolder inside(here);
  platform::Environment environment;
  // The pieces are "", ".", "bin", "" and "". A shell would look up the empty ones in the current
  // folder.
  environment.set("PATH", ":.:bin::");

  EXPECT_FALSE(find_texlive(environment).found);
  EXPECT_TRUE(find_all_texlive(environment).empty());
  // Handing over relative folders directly, without PATH, shows that the refusal belongs to the
  // search and not to the splitting of PATH.
  EXPECT_FALSE(first_texlive_installation({"", ".", "bin", "./bin"}).found);
  // The markers show that the scripts weren't even run, which the not-found answers alone wouldn't
  // prove.
  EXPECT_FALSE(was_probed(here));
  EXPECT_FALSE(was_probed(below));
}

// An empty optional means no usable answer, while an empty string means that the first line was
// empty. The exit status isn't looked at: a failing program that printed a version still gives it.
TEST(TexLiveDetectionProbe, ReadsTheFirstLineOfUtf8OutputOnly) {
  Scratch scratch;
  struct Case {
    std::string name;
    std::string script;
    std::optional<std::string> expected;
  };
  // The UTF-8 check covers the whole output, so the Latin-1 byte on the second line voids a good
  // first line. The octal escapes \303\251 are the bytes C3 A9 of one accented letter. The last
  // case prints the argument count and the first argument, which shows that --version is passed
  // alone.
  const std::vector<Case> cases = {
      {"first line", "printf 'pdfTeX 3.14 (TeX Live 2025)\\nkpathsea\\n'",
       "pdfTeX 3.14 (TeX Live 2025)"},
      {"carriage return before the line feed", "printf 'pdfTeX 3.14\\r\\nmore\\r\\n'",
       "pdfTeX 3.14"},
      {"no line feed", "printf 'pdfTeX 3.14'", "pdfTeX 3.14"},
      {"non-ASCII text", "printf 'pdfTeX \\303\\251dition\\n'",
       "pdfTeX \xC3\xA9"
       "dition"},
      {"no output", "exit 0", std::nullopt},
      {"bytes that are not UTF-8 anywhere", "printf 'pdfTeX 3.14\\nLatin-1 \\351\\n'",
       std::nullopt},
      {"only standard error", "echo 'pdfTeX 3.14' >&2", std::nullopt},
      {"failing exit status", "echo 'pdfTeX 3.14'; exit 3", "pdfTeX 3.14"},
      {"the first line empty", "printf '\\nsecond\\n'", ""},
      {"the argument it is given", "echo \"$#:$1\"", "1:--version"},
  };
  int index = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The running index gives each case a program file of its own.
    const std::string program = scratch.script("probe" + std::to_string(index++), c.script);
    EXPECT_EQ(pdflatex_version(program), c.expected);
  }
  // A program that can't be started gives the same empty answer as one that prints nothing.
  EXPECT_EQ(pdflatex_version(scratch / "missing"), std::nullopt);
}

// The path is lower-cased as a whole and then searched for "miktex" in one piece, so "mik/tex"
// doesn't match.
TEST(TexLiveDetectionProbe, RecognisesMiktexByFullUnicodeLowerCasing) {
  struct Case {
    std::string text;
    bool expected;
  };
  const std::vector<Case> cases = {
      {"/opt/MiKTeX 2.9/miktex/bin/x64", true},
      {"/OPT/MIKTEX/BIN", true},
      {"/usr/bin", false},
      {"/opt/mik/tex", false},
      // Full lower-casing turns the dotted capital I into "i" and a combining
      // dot, which is not the "i" of "miktex".
      {"/opt/M\xC4\xB0KTEX", false},
      {"/opt/\xE2\x84\xAA"
       "miktex",
       true},  // KELVIN SIGN before it changes nothing
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(is_miktex_path(c.text), c.expected);
  }
}

// An engine counts when its name in the folder leads to an executable regular file. Links are
// followed, so the target may lie in another folder under another name.
TEST(TexLiveDetectionProbe, ListsOnlyEnginesThatAreExecutableFiles) {
  Scratch scratch;
  const std::string bin = scratch.folder("bin");
  scratch.script("bin/pdflatex", "exit 0");
  scratch.script("elsewhere/lualatex-real", "exit 0");
  std::filesystem::create_symlink(scratch / "elsewhere/lualatex-real", bin + "/lualatex");
  scratch.write("bin/xelatex", "not executable");
  scratch.folder("bin/latex");  // a folder is no program
  // The result has a fixed order, not that of the directory: the full order, seen in the Debian
  // test below, is pdflatex, xelatex, lualatex, latex. xelatex is missing here because it isn't
  // executable.
  EXPECT_EQ(list_engines(bin), (Strings{"pdflatex", "lualatex"}));

  // A link to nowhere must count as no program rather than raise an error.
  std::filesystem::create_symlink(scratch / "nowhere", scratch / "dangling");
  EXPECT_FALSE(platform::is_program_file(scratch / "dangling"));
}

// The candidates before the accepted one each fail for a different reason: the path's name, an
// empty entry, the version text, and a folder with an engine but no pdflatex.
TEST(TexLiveDetectionFirst, AcceptsTheFirstTexLiveFolderAndProbesNothingAfterIt) {
  Scratch scratch;
  // This script claims to be TeX Live, so only the folder's name can get it rejected.
  const std::string miktex_named = fake_texlive_bin(scratch, "MiKTeX/bin", "pdfTeX (TeX Live)\\n");
  const std::string miktex_version =
      fake_texlive_bin(scratch, "other/bin", "MiKTeX-pdfTeX 4.14 (MiKTeX 23.10)\\n");
  const std::string without_pdflatex = scratch.folder("empty/bin");
  scratch.script("empty/bin/xelatex", "exit 0");
  // The answer ends in CRLF, and the version expected below must not carry the carriage return.
  const std::string texlive = fake_texlive_bin(
      scratch, "texlive/bin", "pdfTeX 3.141592653-2.6-1.40.26 (TeX Live 2025)\\r\\n");
  scratch.script("texlive/bin/xelatex", "exit 0");
  const std::string later = fake_texlive_bin(scratch, "later/bin", "pdfTeX (TeX Live 2024)\\n");

  const TexLiveInfo info = first_texlive_installation(
      {miktex_named, "", miktex_version, without_pdflatex, texlive, later});

  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.path, texlive);
  EXPECT_EQ(info.engines, (Strings{"pdflatex", "xelatex"}));
  EXPECT_EQ(info.version, "pdfTeX 3.141592653-2.6-1.40.26 (TeX Live 2025)");
  EXPECT_FALSE(was_probed(miktex_named)) << "a MiKTeX folder is passed over without a run";
  EXPECT_TRUE(was_probed(miktex_version));
  // The search stops at the first folder it accepts, so a later installation costs no program
  // start.
  EXPECT_FALSE(was_probed(later));
}

// The search takes the probe as a parameter, so a remembering one can replace the plain one. The
// marker file counts how often the script really ran.
TEST(TexLiveDetectionFirst, RemembersAVersionUntilTheProgramFileChanges) {
  Scratch scratch;
  const std::string bin = fake_texlive_bin(scratch, "texlive/bin", "pdfTeX (TeX Live 2024)\\n");
  // Each run appends one line, so the number of line feeds is the number of runs. A missing marker
  // counts as 0.
  const auto runs = [&bin] {
    std::ifstream probed(bin + "/probed");
    return std::count(std::istreambuf_iterator<char>(probed), std::istreambuf_iterator<char>(), '\n');
  };
  texlive::RememberedVersions versions;
  // The probe holds a reference, so `versions` must outlive it; the remembered answers live there.
  const auto probe = [&versions](const std::string& program) { return versions.pdflatex_version(program); };

  EXPECT_EQ(first_texlive_installation({bin}, probe).version, "pdfTeX (TeX Live 2024)");
  EXPECT_EQ(first_texlive_installation({bin}, probe).version, "pdfTeX (TeX Live 2024)");
  EXPECT_EQ(runs(), 1) << "the same program file is probed once";

  // A new installation writes a new program: probed again, and its answer is the one given.
  scratch.script("texlive/bin/pdflatex", "echo run >> '" + bin + "/probed'\nprintf 'pdfTeX (TeX Live 2025)\\n'");
  EXPECT_EQ(first_texlive_installation({bin}, probe).version, "pdfTeX (TeX Live 2025)");
  // The replaced script appends to the same marker, so 2 means one run of the old program and one
  // of the new.
  EXPECT_EQ(runs(), 2);

  // A program that says it is MiKTeX is still passed over when its answer is remembered.
  const std::string miktex = fake_texlive_bin(scratch, "other/bin", "MiKTeX-pdfTeX 4.14\\n");
  EXPECT_FALSE(first_texlive_installation({miktex}, probe).found);
  EXPECT_FALSE(first_texlive_installation({miktex}, probe).found);
}

// An executable pdflatex is enough for a folder to be accepted. The version can get it rejected
// only by naming MiKTeX, so no version at all still counts as found.
TEST(TexLiveDetectionFirst, AcceptsAFolderWhosePdflatexGivesNoUsableVersion) {
  Scratch scratch;
  const std::string latin1 = fake_texlive_bin(scratch, "latin1/bin", "pdfTeX \\351dition\\n");
  EXPECT_EQ(first_texlive_installation({latin1}).version, std::nullopt);
  EXPECT_EQ(first_texlive_installation({latin1}).path, latin1);

  const std::string silent = fake_texlive_bin(scratch, "silent/bin", "");
  const TexLiveInfo info = first_texlive_installation({silent});
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.version, std::nullopt);

  const std::string broken = scratch.folder("broken/bin");
  // The file is executable, but its interpreter doesn't exist, so starting it fails. The folder is
  // accepted all the same, without a version.
  scratch.write("broken/bin/pdflatex", "#!/nonexistent/interpreter\n", true);
  EXPECT_EQ(first_texlive_installation({broken}).path, broken);
}

TEST(TexLiveDetectionFirst, GivesTheNotFoundRecordWhenNothingQualifies) {
  Scratch scratch;
  scratch.write("plain/pdflatex", "not executable");
  // The three candidates are a pdflatex without the executable bit, a folder that doesn't exist
  // and an empty entry.
  const TexLiveInfo info = first_texlive_installation({scratch / "plain", scratch / "missing", ""});
  EXPECT_FALSE(info.found);
  // The not-found record keeps all four keys, with null and an empty list as values, so a reader
  // needn't test whether a key is there.
  EXPECT_EQ(RecordJson(info).dump(), R"({"found":false,"path":null,"engines":[],"version":null})");
}

// Folders are told apart by where they really lead, not by their spelling, while the answer
// reports the spelling that came first.
TEST(TexLiveDetectionAll, ReportsEachFolderOnceInTheFormMetFirst) {
  Scratch scratch;
  const std::string first = fake_texlive_bin(scratch, "first/bin", "pdfTeX (TeX Live 2025)\\n");
  const std::string link = scratch / "link-to-first";
  std::filesystem::create_directory_symlink(first, link);
  const std::string miktex = fake_texlive_bin(scratch, "mk/bin", "MiKTeX-pdfTeX 4.14\\n");
  const std::string second = fake_texlive_bin(scratch, "second/bin", "pdfTeX (TeX Live 2024)\\n");
  std::filesystem::remove(first + "/probed");

  // The seven entries name three folders: the first in four spellings or repeats, the MiKTeX one
  // in two, and the second once. The MiKTeX folder is rejected, so two results remain.
  const auto all = all_texlive_installations(
      {first, link, first + "/", miktex, miktex + "/../bin", second, first});

  ASSERT_EQ(all.size(), 2u);
  EXPECT_EQ(all[0].path, first);
  EXPECT_EQ(all[0].version, "pdfTeX (TeX Live 2025)");
  EXPECT_EQ(all[1].path, second);
  EXPECT_EQ(all[1].version, "pdfTeX (TeX Live 2024)");
  // Later spellings of a folder already seen are not probed again, and a
  // folder rejected by its probe keeps its key.
  std::ifstream probes(first + "/probed");
  // One line in the marker means that the other three mentions of the folder were recognised
  // before a probe was run.
  EXPECT_EQ(std::count(std::istreambuf_iterator<char>(probes), {}, '\n'), 1);
  std::ifstream miktex_probes(miktex + "/probed");
  EXPECT_EQ(std::count(std::istreambuf_iterator<char>(miktex_probes), {}, '\n'), 1);
}

// Needs a Debian machine with all four engines in /usr/bin and no pdflatex in /usr/local/bin,
// which comes earlier in PATH.
TEST(TexLiveDetectionDebian, FindsTheSystemTexLiveThroughPath) {
  if (machine_has_system_texlive()) GTEST_SKIP() << "/usr/local/texlive comes first here";
  // An empty home folder keeps a TeX Live in the user's real home out of the candidates.
  Scratch home;
  platform::Environment environment;
  environment.set("HOME", home.path());
  environment.set("PATH", "/usr/local/bin:/usr/bin:/bin");

  const TexLiveInfo info = find_texlive(environment);
  EXPECT_TRUE(info.found);
  EXPECT_EQ(info.path, "/usr/bin");
  EXPECT_EQ(info.engines, (Strings{"pdflatex", "xelatex", "lualatex", "latex"}));
  ASSERT_TRUE(info.version);
  EXPECT_TRUE(info.version->starts_with("pdfTeX ")) << *info.version;
  EXPECT_NE(info.version->find("TeX Live"), std::string::npos) << *info.version;

  // /bin is a link to /usr/bin on Debian: one installation, in the form met first.
  environment.set("PATH", "/bin:/usr/bin:/usr/bin/");
  const auto all = find_all_texlive(environment);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].path, "/bin");
  EXPECT_EQ(all[0].version, info.version);
}

// Runs both commands through the command table, so the record's JSON form is checked together with
// the search.
TEST(TexLiveDetectionCommands, AnswerTheRecordsAsJson) {
  if (machine_has_system_texlive()) GTEST_SKIP() << "/usr/local/texlive comes first here";
  Scratch home;
  // The quotation marks in the version check that the answer is escaped as JSON.
  const std::string stub = fake_texlive_bin(home, "stub/bin", "pdfTeX \"Quoted\" (TeX Live)\\n");
  platform::Environment environment;
  environment.set("HOME", home.path());
  // The stub is listed twice around an empty and a relative piece, and detect_all_texlive must
  // still report it once.
  environment.set("PATH", stub + "::relative:" + stub);
  CommandCaller caller(detection_command_rows(), environment);

  auto answer = caller.call("detect_texlive");
  EXPECT_TRUE(answer.resolved);
  // The js delimiter is needed because the version ends in a bracket followed by a quotation mark,
  // which would close a plain raw string too early.
  EXPECT_EQ(answer.text,
            R"({"found":true,"path":")" + stub +
                R"js(","engines":["pdflatex"],"version":"pdfTeX \"Quoted\" (TeX Live)"})js");
  answer = caller.call("detect_all_texlive");
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text,
            R"([{"found":true,"path":")" + stub +
                R"js(","engines":["pdflatex"],"version":"pdfTeX \"Quoted\" (TeX Live)"}])js");

  // Without HOME and PATH the commands still resolve: finding nothing is an answer, not a failure.
  CommandCaller empty(detection_command_rows(), platform::Environment{});
  answer = empty.call("detect_texlive");
  EXPECT_EQ(answer.text, R"({"found":false,"path":null,"engines":[],"version":null})");
  answer = empty.call("detect_all_texlive");
  EXPECT_TRUE(answer.resolved);
  EXPECT_EQ(answer.text, "[]");
}

}  // namespace
}  // namespace lumeno::texlive
