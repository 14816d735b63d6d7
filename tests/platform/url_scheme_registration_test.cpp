/*
 * Checks how the program becomes the handler of its URL scheme, from single strings up to files on
 * disk. The first tests compare quoted paths and the desktop entry around them with text written
 * by hand, and the next one edits mimeapps.list content purely in memory. The remaining tests run
 * the whole registration under a temporary HOME, then look at contents, folder modes and inode
 * numbers. entry_with_exec and kOurLine hold the expected text for both levels, so a change of
 * format has to be made there too.
 */
#include "platform/url_scheme_registration.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/desktop_exec_quoting.h"
#include "platform/key_file_edit.h"
#include "platform/test_helpers.h"

namespace lumeno::platform {
namespace {

using test::TempDir;

// Holds no line ending, so a case can add "\n" or "\r\n" itself and check that the file's own
// style survives.
constexpr std::string_view kOurLine = "x-scheme-handler/lumeno=app.lumeno.desktop.desktop";

// Binary mode keeps carriage returns visible to the comparison. A file that cannot be opened gives
// an empty string, which then fails against the non-empty text the tests expect.
std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

// An Exec argument read back the way desktop shells read it: string-value
// escapes first, then the quoting, then "%%". Written from the rules, not from
// the writer, so an escape applied in the wrong order or level shows up.
std::string read_back_exec_argument(std::string_view written) {
  // First pass, string-value escapes. For the path /opt/a"b/lumeno the file holds a\\"b; this pass
  // turns the two backslashes into one and leaves a\"b for the quoting pass below.
  std::string value;
  for (std::size_t i = 0; i < written.size(); ++i) {
    if (written[i] == '\\' && i + 1 < written.size()) {
      const char next = written[++i];
      // A character without a special meaning stands for itself, which is how a doubled backslash
      // becomes a single one.
      value += next == 's'   ? ' '
               : next == 'n' ? '\n'
               : next == 't' ? '\t'
               : next == 'r' ? '\r'
                             : next;
    } else {
      value += written[i];
    }
  }
  // The surrounding quotes have to be there after the first pass, because the second pass drops
  // the first and last characters without looking at them again.
  EXPECT_TRUE(value.size() >= 2 && value.front() == '"' && value.back() == '"') << value;
  std::string argument;
  // Second pass, inside the quotes. Comparing i + 1 with the size, instead of i with size - 1,
  // keeps an empty value from wrapping around to a huge unsigned bound.
  for (std::size_t i = 1; i + 1 < value.size(); ++i) {
    if (value[i] == '\\') {
      ++i;
      // Inside double quotes the backslash may stand before these four characters alone. A
      // backslash in front of anything else is reported, and so is a bare quote, backtick or
      // dollar sign in the branch below.
      EXPECT_NE(std::string_view("\"`$\\").find(value[i]), std::string_view::npos)
          << "needless escape of " << value[i];
    } else {
      EXPECT_TRUE(value[i] != '"' && value[i] != '`' && value[i] != '$')
          << "unescaped " << value[i];
    }
    if (value[i] == '%') {
      // A single percent sign would start a field code such as %u, which the launcher replaces.
      // The doubled sign counts as one character, so the second is skipped: 100%% reads back as
      // 100%.
      EXPECT_EQ(value[i + 1], '%') << "a field code inside the path";
      ++i;
    }
    argument += value[i];
  }
  return argument;
}

// Gives the complete file, since the tests compare whole texts and not single keys. The %u stands
// outside the quoted path, where it is a real field code that receives the URL; a %u inside a path
// must appear as %%u.
std::string entry_with_exec(const std::string& exec) {
  std::string entry = "[Desktop Entry]\nType=Application\nName=Lumeno\n";
  entry += "Exec=" + exec + " %u\n";
  entry += "Terminal=false\nNoDisplay=true\nMimeType=x-scheme-handler/lumeno;\n";
  return entry;
}

TEST(DesktopEntry, QuotesTheExecutableForTheExecLine) {
  // Quoting comes first, then string-value escaping, so the backslashes multiply. One backslash in
  // the path becomes two by quoting and four in the file; a quote becomes \" and then \\". The
  // last case has a backslash directly before a quote, hence four plus two, six backslashes in a
  // row.
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"/usr/bin/lumeno", R"("/usr/bin/lumeno")"},
      {"/opt/My Apps/lumeno", R"("/opt/My Apps/lumeno")"},
      {R"(/opt/a"b/lumeno)", R"("/opt/a\\"b/lumeno")"},
      {R"(/opt/a\b/lumeno)", R"("/opt/a\\\\b/lumeno")"},
      {"/opt/$HOME/lumeno", R"("/opt/\\$HOME/lumeno")"},
      {"/opt/`id`/lumeno", R"("/opt/\\`id\\`/lumeno")"},
      {"/opt/100%/lumeno", R"("/opt/100%%/lumeno")"},
      {"/opt/%u/lumeno", R"("/opt/%%u/lumeno")"},
      {"/opt/'single'/lumeno", R"("/opt/'single'/lumeno")"},
      {R"(/a b\"$`%\/x)", R"("/a b\\\\\\"\\$\\`%%\\\\/x")"},
  };
  for (const auto& [path, quoted] : cases) {
    SCOPED_TRACE(path);
    const auto entry = url_scheme_desktop_entry(path);
    ASSERT_TRUE(entry.has_value()) << entry.error();
    // GLib looks for the program under the Exec text with "%%" still doubled
    // and drops an entry whose program it cannot find: such a path goes
    // through sh, as its $0.
    const std::string shell =
        path.find('%') == std::string::npos ? "" : R"(sh -c "exec \\"\\$0\\" \\"\\$@\\"" )";
    // After unescaping, the sh prefix runs exec "$0" "$@": the path arrives as $0 and the URL from
    // %u as the remaining argument. The inner quotes keep a path with blanks in one piece.
    EXPECT_EQ(*entry, entry_with_exec(shell + quoted));
    // Reads the table's own column back, so a wrong expectation cannot pass merely because the
    // writer makes the same mistake.
    EXPECT_EQ(read_back_exec_argument(quoted), path);
  }
}

// An Exec value occupies one line of the entry, so a raw line break would end it early and let the
// rest of the path be read as further lines. A break at the very end of the path is refused too.
TEST(DesktopEntry, RefusesPathsWithLineBreaks) {
  for (const char* path : {"/opt/a\nb/lumeno", "/opt/a\rb/lumeno", "/opt/lumeno\n"}) {
    SCOPED_TRACE(path);
    // The quoting function has to refuse by itself, not just the entry builder that reports the
    // error.
    EXPECT_FALSE(quote_exec_argument(path).has_value());
    const auto entry = url_scheme_desktop_entry(path);
    ASSERT_FALSE(entry.has_value());
    EXPECT_EQ(entry.error(),
              "Failed to register URL scheme: the executable path contains a line break");
  }
}

// Both texts are complete files, so comments, blank lines and line endings outside the edited line
// are compared as well.
struct EditCase {
  const char* name;
  std::string before;
  std::string after;
};

TEST(MimeappsList, SetsOurHandlerAndKeepsEverythingElse) {
  const std::string ours(kOurLine);
  // The cases settle where the line goes. A key already in a group of this name is replaced where
  // it stands, even in the group's second appearance. Otherwise the line follows the last entry of
  // the first such group, or its header when it has no entries; a comment is no entry, so the line
  // lands above a commented-out handler. A missing group is appended after a blank line, except in
  // an empty file.
  const std::vector<EditCase> cases = {
      {"empty file", "", "[Default Applications]\n" + ours + "\n"},
      {"added to the group after its last entry",
       "# my defaults\n"
       "[Default Applications]\n"
       "text/html=firefox.desktop\n"
       "# mail\n"
       "x-scheme-handler/mailto=thunderbird.desktop\n"
       "\n"
       "# associations follow\n"
       "[Added Associations]\n"
       "text/plain=gedit.desktop;\n",
       "# my defaults\n"
       "[Default Applications]\n"
       "text/html=firefox.desktop\n"
       "# mail\n"
       "x-scheme-handler/mailto=thunderbird.desktop\n" +
           ours +
           "\n"
           "\n"
           "# associations follow\n"
           "[Added Associations]\n"
           "text/plain=gedit.desktop;\n"},
      {"added right after the header of an empty group",
       "[Default Applications]\n\n[Added Associations]\na=b;\n",
       "[Default Applications]\n" + ours + "\n\n[Added Associations]\na=b;\n"},
      {"old handler replaced in place",
       "[Default Applications]\na=b\nx-scheme-handler/lumeno=old.desktop;\nc=d\n",
       "[Default Applications]\na=b\n" + ours + "\nc=d\n"},
      {"blanks around = name the same key",
       "[Default Applications]\n  x-scheme-handler/lumeno = /old/path.desktop\nc=d\n",
       "[Default Applications]\n" + ours + "\nc=d\n"},
      {"later duplicates dropped (a reader would take the last)",
       "[Default Applications]\nx-scheme-handler/lumeno=one.desktop\nc=d\n"
       "x-scheme-handler/lumeno=two.desktop\n",
       "[Default Applications]\n" + ours + "\nc=d\n"},
      {"group added at the end when missing",
       "[Added Associations]\nx-scheme-handler/lumeno=other.desktop;\n",
       "[Added Associations]\nx-scheme-handler/lumeno=other.desktop;\n\n"
       "[Default Applications]\n" +
           ours + "\n"},
      {"group added after a file without a final line feed", "[Added Associations]\na=b;",
       "[Added Associations]\na=b;\n\n[Default Applications]\n" + ours + "\n"},
      {"group after [Added Associations]; the other group's key is not ours",
       "[Added Associations]\nx-scheme-handler/lumeno=other.desktop;\n"
       "[Default Applications]\ntext/html=firefox.desktop\n",
       "[Added Associations]\nx-scheme-handler/lumeno=other.desktop;\n"
       "[Default Applications]\ntext/html=firefox.desktop\n" +
           ours + "\n"},
      {"entry added after a last line without line feed",
       "[Default Applications]\ntext/html=firefox.desktop",
       "[Default Applications]\ntext/html=firefox.desktop\n" + ours + "\n"},
      {"a commented-out handler is a comment",
       "[Default Applications]\n#x-scheme-handler/lumeno=old.desktop\n",
       "[Default Applications]\n" + ours + "\n#x-scheme-handler/lumeno=old.desktop\n"},
      {"a longer key is another key",
       "[Default Applications]\nx-scheme-handler/lumeno2=x.desktop\n",
       "[Default Applications]\nx-scheme-handler/lumeno2=x.desktop\n" + ours + "\n"},
      {"CRLF lines kept, the replaced line keeps its ending",
       "[Default Applications]\r\nx-scheme-handler/lumeno=old.desktop\r\na=b\r\n",
       "[Default Applications]\r\n" + ours + "\r\na=b\r\n"},
      {"group named twice: the first takes the entry",
       "[Default Applications]\na=b\n[Other]\nc=d\n[Default Applications]\ne=f\n",
       "[Default Applications]\na=b\n" + ours + "\n[Other]\nc=d\n[Default Applications]\ne=f\n"},
      {"key in the second appearance replaced there",
       "[Default Applications]\na=b\n[Default Applications]\nx-scheme-handler/lumeno=o\n",
       "[Default Applications]\na=b\n[Default Applications]\n" + ours + "\n"},
      {"already set: unchanged", "[Default Applications]\n" + ours + "\n",
       "[Default Applications]\n" + ours + "\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Text goes in and text comes out without touching the disk. The value names the desktop entry
    // file, not the executable.
    EXPECT_EQ(set_key_file_value(c.before, "Default Applications", "x-scheme-handler/lumeno",
                                 "app.lumeno.desktop.desktop"),
              c.after);
  }
}

// The mask drops the file type bits, so a folder whose st_mode is 040700 compares equal to 0700.
// If stat fails, the failure is reported and the zeroed struct gives 0.
mode_t mode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_mode & 07777;
}

// GoogleTest builds a new fixture object for each test, so files written by one test are not there
// for the next. Within a test, repeated calls to home_only name the same folder, which is what
// lets a second registration meet the files of the first.
class UrlSchemeRegistration : public ::testing::Test {
 protected:
  // Leaves the XDG variables unset, so registration falls back to .local/share and .config below
  // the temporary HOME.
  Environment home_only() const {
    Environment environment;
    environment.set("HOME", home_.path().string());
    return environment;
  }
  std::filesystem::path home() const { return home_.path(); }

 private:
  TempDir home_;
};

TEST_F(UrlSchemeRegistration, WritesBothFilesIntoFreshFolders) {
  // Nothing exists below HOME yet, so this call has to create the parent folders as well as the
  // two files.
  ASSERT_TRUE(register_url_scheme(home_only(), "/opt/lumeno/lumeno").has_value());
  const auto applications = home() / ".local/share/applications";
  EXPECT_EQ(read_text(applications / "app.lumeno.desktop.desktop"),
            entry_with_exec(R"("/opt/lumeno/lumeno")"));
  EXPECT_EQ(read_text(home() / ".config/mimeapps.list"),
            "[Default Applications]\n" + std::string(kOurLine) + "\n");
  // Folders the registration makes are the user's alone.
  for (const auto& folder :
       {home() / ".local", home() / ".local/share", applications, home() / ".config"}) {
    EXPECT_EQ(mode_of(folder), 0700u) << folder;
  }
}

TEST_F(UrlSchemeRegistration, UsesAbsoluteXdgFoldersAndIgnoresRelativeOnes) {
  // Holds the two XDG values and the places where the files must then appear.
  struct FolderCase {
    const char* name;
    std::string data;
    std::string config;
    std::filesystem::path entry;
    std::filesystem::path list;
  };
  // The rows share one HOME but expect different places, so the files left by the absolute row
  // cannot satisfy the relative one. With XDG_DATA_HOME set to "data", the entry belongs under
  // .local/share, as if the variable were unset.
  const std::vector<FolderCase> cases = {
      {"absolute", (home() / "data").string(), (home() / "cfg").string(),
       home() / "data/applications/app.lumeno.desktop.desktop", home() / "cfg/mimeapps.list"},
      {"relative", "data", "cfg", home() / ".local/share/applications/app.lumeno.desktop.desktop",
       home() / ".config/mimeapps.list"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Environment environment = home_only();
    environment.set("XDG_DATA_HOME", c.data);
    environment.set("XDG_CONFIG_HOME", c.config);
    const auto registered = register_url_scheme(environment, "/usr/bin/lumeno");
    ASSERT_TRUE(registered.has_value()) << registered.error();
    EXPECT_TRUE(std::filesystem::is_regular_file(c.entry));
    EXPECT_TRUE(std::filesystem::is_regular_file(c.list));
  }
}

TEST_F(UrlSchemeRegistration, ALaterStartNamesTheMovedExecutable) {
  const auto list = home() / ".config/mimeapps.list";
  std::filesystem::create_directories(list.parent_path());
  {
    // The inner block closes the stream, so the text has reached the file before registration
    // reads it.
    std::ofstream out(list, std::ios::binary);
    out << "[Default Applications]\ntext/html=firefox.desktop\n";
  }
  ASSERT_TRUE(register_url_scheme(home_only(), "/old/place/lumeno").has_value());
  // The second call has to rewrite the desktop entry with the new path. The list refers to the
  // entry by its file name, so the move leaves it alone, and the handler line must appear once,
  // not twice.
  ASSERT_TRUE(register_url_scheme(home_only(), "/new place/lumeno").has_value());
  EXPECT_EQ(read_text(home() / ".local/share/applications/app.lumeno.desktop.desktop"),
            entry_with_exec(R"("/new place/lumeno")"));
  EXPECT_EQ(read_text(list),
            "[Default Applications]\ntext/html=firefox.desktop\n" + std::string(kOurLine) + "\n");
}

ino_t inode_of(const std::filesystem::path& path) {
  struct stat status {};
  EXPECT_EQ(::stat(path.c_str(), &status), 0) << path;
  return status.st_ino;
}

// Every start registers the scheme, and a failure ends the start: one whose
// registration is already in place must not need to write (a full disk, a
// data folder that takes no new file). A replaced file would have a new inode.
TEST_F(UrlSchemeRegistration, ALaterStartWithNothingToChangeWritesNothing) {
  const auto entry = home() / ".local/share/applications/app.lumeno.desktop.desktop";
  const auto list = home() / ".config/mimeapps.list";
  ASSERT_TRUE(register_url_scheme(home_only(), "/opt/lumeno/lumeno").has_value());
  // Both numbers have to be taken between the two registrations: earlier the files do not exist,
  // and later a replacement would go unnoticed.
  const auto entry_inode = inode_of(entry);
  const auto list_inode = inode_of(list);
  ASSERT_TRUE(register_url_scheme(home_only(), "/opt/lumeno/lumeno").has_value());
  EXPECT_EQ(inode_of(entry), entry_inode);
  EXPECT_EQ(inode_of(list), list_inode);
  EXPECT_EQ(read_text(entry), entry_with_exec(R"("/opt/lumeno/lumeno")"));
}

TEST_F(UrlSchemeRegistration, ReportsWhatFailedAndWhere) {
  // An empty file placed where a folder is expected makes path lookups below it fail with "Not a
  // directory", whatever rights the user running the tests has.
  const auto blocker = home() / "blocker";
  { std::ofstream out(blocker); }
  struct FailureCase {
    const char* name;
    Environment environment;
    std::string error;
  };
  // Left without variables, so no folder can be worked out and the error carries no path.
  Environment no_home;
  Environment data_blocked = home_only();
  data_blocked.set("XDG_DATA_HOME", blocker.string());
  // HOME stays usable here, so the data side has its fallback and the failure comes from the
  // config side. A missing mimeapps.list counts as an empty one, as the fresh-folder test shows,
  // but this read error has to be reported.
  Environment config_blocked = home_only();
  config_blocked.set("XDG_CONFIG_HOME", blocker.string());
  const std::vector<FailureCase> cases = {
      {"no usable folder", no_home,
       "Failed to register URL scheme: unknown path (HOME is unset or not an absolute path)"},
      {"data folder is a file", data_blocked,
       "Failed to register URL scheme: cannot create " + blocker.string() +
           "/applications: Not a directory (os error 20)"},
      {"config folder is a file", config_blocked,
       "Failed to register URL scheme: cannot read " + blocker.string() +
           "/mimeapps.list: Not a directory (os error 20)"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto registered = register_url_scheme(c.environment, "/usr/bin/lumeno");
    ASSERT_FALSE(registered.has_value());
    EXPECT_EQ(registered.error(), c.error);
  }
}

TEST_F(UrlSchemeRegistration, RefusesAPathWithALineFeedAndWritesNothing) {
  // Written out unescaped, this path would put a second Exec line into the entry.
  const auto registered = register_url_scheme(home_only(), "/opt/evil\nExec=/bin/sh");
  ASSERT_FALSE(registered.has_value());
  EXPECT_EQ(registered.error(),
            "Failed to register URL scheme: the executable path contains a line break");
  // Neither top folder may exist afterwards, which shows that the path is refused before anything
  // is created.
  EXPECT_FALSE(std::filesystem::exists(home() / ".local"));
  EXPECT_FALSE(std::filesystem::exists(home() / ".config"));
}

}  // namespace
}  // namespace lumeno::platform
