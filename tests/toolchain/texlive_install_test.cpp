// The TeX Live installation run against a stand-in mirror on 127.0.0.1
// (Python's http.server over a folder the test fills), a key of our own for the
// checksum file's signature, and a Perl script in place of the installer.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "commands/texlive/install_event.h"
#include "commands/texlive/install_folders.h"
#include "commands/texlive/install_texlive.h"
#include "commands/texlive/signing_key.h"
#include "commands/texlive/stop_install.h"
#include "platform/child_process.h"
#include "support/recording_sinks.h"
#include "support/temp_folder.h"

namespace lumeno {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders and replaces an existing file. The stream is a temporary, so the
// file is flushed and closed before the function returns, and a shell command run next sees the
// full text.
void write_file(const std::string& path, const std::string& text) {
  fs::create_directories(fs::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << text;
}

// A file that can't be opened gives an empty string, so a caller comparing two files has to rule
// out empty ones first.
std::string read_file(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// A failed ASSERT leaves this function only; the caller carries on with the failure recorded. The
// command goes through a shell, so callers put paths in single quotes.
void run_shell(const std::string& command) {
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
}

// Checks the condition every 10 ms and at least once, whatever the limit. At the limit it returns
// false instead of failing the test, so callers wrap it in an assertion. The steady clock keeps
// the limit right when the system time is changed.
template <typename Condition>
bool wait_until(Condition condition, std::chrono::seconds limit = std::chrono::seconds(30)) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Matches the start of the raw JSON, so it relies on "type" being the first key. A progress line
// that merely mentions one of these words isn't taken for a final message.
bool is_final(const std::string& message) {
  return message.starts_with(R"({"type":"Finished")") || message.starts_with(R"({"type":"Error")");
}

// Expected progress lines go through the same encoder as the real ones, so these tests don't
// depend on how JSON escapes the text. It must yield a value, because the result is used
// unchecked.
std::string progress(const std::string& text) {
  return *texlive::install_event_json(texlive::InstallProgress{text});
}

// What the stand-in installer does once its checks passed.
struct InstallerBehaviour {
  // Tests fill this struct by position, as in {0, true, true}, so the order of the fields matters.
  int exit_code = 0;
  // Decides whether the installation folder gets a pdflatex, which is separate from the exit code.
  bool create_pdflatex = true;
  // The installer prints its process id and then sleeps, to give a test time to stop it.
  bool wait_for_kill = false;
  // A child of the installer, still holding its output, writes a line after the installer ended.
  bool late_line = false;
};

// The signing key and the web server are costly to start, so the suite shares them. Home,
// temporary folder and repository belong to one test. A test publishes a signed archive into its
// repository, points the application there through the environment, and reads the outcome from the
// messages on a channel.
class TexLiveInstallTest : public ::testing::Test {
 public:
  static void SetUpTestSuite() {
    shared_folder_ = std::make_unique<testing::TempFolder>("tl-test-shared");
    shared_ = shared_folder_->text();
    gnupg_home_ = shared_ + "/gnupg";
    fs::create_directories(gnupg_home_);
    // gpg warns about a home folder that other users can get into, so access is cut down to the
    // owner.
    fs::permissions(gnupg_home_, fs::perms::owner_all, fs::perm_options::replace);
    // With an empty passphrase and loopback entry, gpg doesn't stop to ask for one. The key can
    // only sign, which is all that is needed here.
    run_shell("GNUPGHOME='" + gnupg_home_ +
              "' gpg --batch --quiet --pinentry-mode loopback --passphrase '' --quick-gen-key "
              "'Lumeno Test <test@example.invalid>' ed25519 sign never 2>/dev/null");
    // Exports the public half in binary form; the application is given this file as its keyring.
    run_shell("GNUPGHOME='" + gnupg_home_ + "' gpg --batch --export > '" + shared_ + "/key.gpg'");

    mirror_root_ = shared_ + "/mirror";
    fs::create_directories(mirror_root_);
    platform::ProcessSpec spec;
    spec.program = "python3";
    // Port 0 lets the system pick a free port, so parallel runs don't collide. The -u option turns
    // off buffering; without it the banner naming the port could stay in Python's buffer, because
    // the output is a pipe.
    spec.arguments = {"-u", "-m", "http.server", "0", "--bind", "127.0.0.1", "--directory",
                      mirror_root_};
    auto started = platform::start_process(spec);
    ASSERT_TRUE(started) << started.error();
    // Static and owned through a plain pointer, so TearDownTestSuite has to stop the process and
    // delete the object.
    mirror_ = new platform::StartedProcess(std::move(*started));
    std::string banner;
    char c = 0;
    // Reads byte by byte so as not to wait for more than the first line. If the server dies early,
    // the read ends the loop and the assertion below shows whatever had arrived.
    while (banner.find('\n') == std::string::npos &&
           ::read(mirror_->stdout_pipe.get(), &c, 1) == 1) {
      banner += c;
    }
    const auto at = banner.find(" port ");
    ASSERT_NE(at, std::string::npos) << banner;
    // The six characters of " port " are skipped, and `stoi` stops at the blank after the digits:
    // " port 40123 (" gives 40123.
    port_ = std::stoi(banner.substr(at + 6));
  }

  static void TearDownTestSuite() {
    // The pointer is still null when the setup stopped before the server was running.
    if (mirror_) {
      (void)mirror_->process->kill();
      (void)mirror_->process->wait();
      delete mirror_;
      mirror_ = nullptr;
    }
    (void)std::system(("GNUPGHOME='" + gnupg_home_ + "' gpgconf --kill gpg-agent").c_str());
    // Comes last because the server and the gpg agent both work inside this folder.
    shared_folder_.reset();
  }

  void SetUp() override {
    root_ = root_folder_.text();
    home_ = root_ + "/home";
    temp_ = root_ + "/tmp";
    fs::create_directories(home_);
    fs::create_directories(temp_);
    // The tests share one mirror, so the counter gives each its own folder there, such as
    // repo4711-0 and then repo4711-1.
    static std::atomic<unsigned> cases{0};
    repository_name_ = "repo" + std::to_string(::getpid()) + "-" + std::to_string(cases++);
  }

  void TearDown() override {
    std::error_code ignored;
    // With the error code `remove_all` reports a failure without throwing, so cleaning up can't
    // abort a test.
    fs::remove_all(repository_folder(), ignored);
  }

  // The same place seen twice: this is the path on disk that the test fills, and the address below
  // is how the application reaches it.
  std::string repository_folder() const { return mirror_root_ + "/" + repository_name_; }
  std::string repository_address() const {
    return "http://127.0.0.1:" + std::to_string(port_) + "/" + repository_name_;
  }
  std::string texdir() const { return home_ + "/texlive/2025"; }

  // Describes the application's surroundings, not the test's own process. The default is read at
  // each call and needs PATH to be set. Passing another value limits which programs the
  // application's children can find.
  platform::Environment environment(const std::string& path = std::getenv("PATH")) const {
    platform::Environment env;
    env.set("HOME", home_);
    // A private temporary folder lets the tests see whether the work folder was removed.
    env.set("TMPDIR", temp_);
    env.set("PATH", path);
    env.set("PERL5LIB", "/nonexistent/perl5lib");
    // This setting and the next replace the real mirror and the built-in key with the suite's own.
    env.set("LUMENO_TEXLIVE_REPOSITORY", repository_address());
    env.set("LUMENO_TEXLIVE_SIGNING_KEY", shared_ + "/key.gpg");
    return env;
  }

  // The stand-in installer: checks how it was called and what the profile
  // says, prints an empty line, a CRLF line and a non-UTF-8 line, then acts
  // as told.
  std::string installer_script(const InstallerBehaviour& behaviour) const {
    // The doubled backslashes leave \n for Perl to turn into a line feed. The script compares the
    // whole file, so the order of the settings and the final line feed matter as well.
    const std::string profile =
        "selected_scheme scheme-basic\\n"
        "TEXDIR " + texdir() + "\\n"
        "TEXMFLOCAL " + home_ + "/texlive/texmf-local\\n"
        "TEXMFSYSVAR " + texdir() + "/texmf-var\\n"
        "TEXMFSYSCONFIG " + texdir() + "/texmf-config\\n"
        "TEXMFVAR " + texdir() + "/texmf-var\\n"
        "TEXMFCONFIG " + texdir() + "/texmf-config\\n"
        "TEXMFHOME " + home_ + "/texmf\\n";
    // Output is unbuffered, so lines leave in the order they are printed. A failed check writes
    // CHECK FAILED to standard error and exits with 3, and `install` below looks for that text.
    // Clearing $/ makes Perl read the profile in one go. The lone \xff byte isn't valid UTF-8, to
    // see how such a line is passed on.
    std::string script =
        "use strict;\n"
        "$| = 1;\n"
        "sub fail { print STDERR \"CHECK FAILED: $_[0]\\n\"; exit 3; }\n"
        "fail('arguments') unless @ARGV == 2;\n"
        "my ($profile) = $ARGV[0] =~ /^--profile=(.*)$/ or fail('profile argument');\n"
        "fail('profile place') unless $profile =~ m{/install-tl-20250301/lumeno.profile$};\n"
        "fail('repository') unless $ARGV[1] eq '--repository=" + repository_address() + "';\n"
        "fail('nocheck') unless $ENV{TEXLIVE_INSTALL_ENV_NOCHECK};\n"
        "fail('perl5lib') if exists $ENV{PERL5LIB};\n"
        "open(my $in, '<', $profile) or fail('profile missing');\n"
        "local $/; my $text = <$in>;\n"
        "fail('profile text') unless $text eq \"" + profile + "\";\n"
        "print \"installer started\\n\";\n"
        "print \"\\n\";\n"
        "print \"crlf line\\r\\n\";\n"
        "print \"bad \\xff line\\n\";\n"
        "print STDERR \"a warning\\n\";\n";
    // An empty file without the executable bit is enough: the reported path depends on the file
    // being there, not on running it.
    if (behaviour.create_pdflatex) {
      script += "use File::Path qw(make_path);\n"
                "make_path('" + texdir() + "/bin/x86_64-linux');\n"
                "open(my $out, '>', '" + texdir() + "/bin/x86_64-linux/pdflatex') or fail('bin');\n"
                "close($out);\n";
    }
    // The sleep is longer than the 30 seconds `wait_until` allows, so a stop that doesn't work
    // shows up as a failed wait and not as a normal end.
    if (behaviour.wait_for_kill) script += "print \"pid $$\\n\"; sleep 60;\n";
    // The child waits 0.3 seconds and then prints, while its parent goes on and exits. It
    // inherited the output, so the pipe stays open after the installer itself has ended.
    if (behaviour.late_line) {
      script += "if (fork() == 0) { select(undef, undef, undef, 0.3); print \"late line\\n\"; exit 0; }\n";
    }
    // Printed last, so that a test seeing this line knows the installer's own output is complete.
    script += "print \"installer done\\n\";\n"
              "exit " + std::to_string(behaviour.exit_code) + ";\n";
    return script;
  }

  // Publishes an archive built from `staged` (a folder under root_) with its
  // checksum file and signature.
  void publish(const std::string& staged) {
    // The parts depend on each other: the checksum file covers the archive and the signature
    // covers the checksum file, so they have to be made in this order.
    const std::string repo = repository_folder();
    fs::create_directories(repo);
    run_shell("tar -czf '" + repo + "/install-tl-unx.tar.gz' -C '" + staged + "' .");
    // Run inside the folder so that the checksum line carries the bare file name and not a path.
    run_shell("cd '" + repo + "' && sha512sum install-tl-unx.tar.gz > install-tl-unx.tar.gz.sha512");
    sign_checksum();
  }

  // Writes an armored signature beside the checksum file. The --yes option lets it replace an
  // earlier one, which `prepare_bad_checksum` needs when it signs a second time.
  void sign_checksum() {
    const std::string file = repository_folder() + "/install-tl-unx.tar.gz.sha512";
    run_shell("GNUPGHOME='" + gnupg_home_ +
              "' gpg --batch --quiet --yes --pinentry-mode loopback --passphrase '' --armor "
              "--detach-sign -o '" + file + ".asc' '" + file + "'");
  }

  // Can be called again within a test: the script and the published files are overwritten in
  // place.
  void publish_installer(const InstallerBehaviour& behaviour) {
    const std::string staged = root_ + "/staged";
    write_file(staged + "/install-tl-20250301/install-tl", installer_script(behaviour));
    publish(staged);
  }

  // Starts an installation and waits for its final message and the end of
  // the installer's output ("installer done" or the check's complaint).
  std::vector<std::string> install(testing::TestApp& app, std::uint32_t channel_id = 1) {
    // The channel is opened here, so a second run in the same application needs another id.
    auto channel = app.channels.open_channel(channel_id);
    auto started = install_texlive(channel, app.states.install, app.handle);
    // EXPECT and not ASSERT, because ASSERT can't be used in a function that returns a value.
    EXPECT_TRUE(started) << started.error();
    auto recording = app.channels.channel(channel_id);
    // Lines of a process the installer left behind can still come after the final message.
    EXPECT_TRUE(wait_until([&] {
      // Takes a fresh copy on each poll, as messages keep arriving while the test waits.
      const auto messages = recording->messages();
      const auto has = [&](const std::string& message) {
        return std::ranges::find(messages, message) != messages.end();
      };
      // A run that failed before the installer started has no more output to wait for, so the
      // missing start line counts as ended. Otherwise the wait goes on until the last line or a
      // failed check shows up.
      const bool installer_ended = !has(progress("installer started")) ||
                                   has(progress("installer done")) ||
                                   std::ranges::any_of(messages, [](const std::string& m) {
                                     return m.find("CHECK FAILED") != std::string::npos;
                                   });
      return std::ranges::any_of(messages, is_final) && installer_ended;
    }));
    return recording->messages();
  }

  // The folder exists but is empty, so the server answers 404.
  void prepare_missing() { fs::create_directories(repository_folder()); }

  // A correctly signed checksum file that names another archive's digest.
  void prepare_bad_checksum() {
    publish_installer({});
    // A SHA-512 digest is 512 bits, or 128 hexadecimal digits, and two blanks before the name
    // follow sha512sum's format. The line is well formed and signed again, so the digest is the
    // only thing that doesn't match.
    write_file(repository_folder() + "/install-tl-unx.tar.gz.sha512",
               std::string(128, 'a') + "  install-tl-unx.tar.gz\n");
    sign_checksum();
  }

  // A checksum file changed after it was signed.
  void prepare_bad_signature() {
    publish_installer({});
    const std::string file = repository_folder() + "/install-tl-unx.tar.gz.sha512";
    // The added empty line leaves the digest line as it was, so the signature alone no longer
    // fits.
    write_file(file, read_file(file) + "\n");
  }

  // Nothing else in these tests keeps files there, so an empty folder means that the work folder
  // is gone.
  bool temp_folder_empty() const { return fs::is_empty(temp_); }

  // Shared by the whole suite: set once before the first test and cleared after the last.
  static inline std::unique_ptr<testing::TempFolder> shared_folder_;
  static inline std::string shared_;
  static inline std::string gnupg_home_;
  static inline std::string mirror_root_;
  static inline platform::StartedProcess* mirror_ = nullptr;
  static inline int port_ = 0;

  // Made anew for each test. The strings below are derived from it in SetUp.
  testing::TempFolder root_folder_{"tl-test"};
  std::string root_;
  std::string home_;
  std::string temp_;
  std::string repository_name_;
};

// Returns a list and not just the first hit, so that comparing it with one element also proves
// there was no second final message.
std::vector<std::string> final_messages(const std::vector<std::string>& messages) {
  std::vector<std::string> finals;
  for (const auto& message : messages) {
    if (is_final(message)) finals.push_back(message);
  }
  return finals;
}

TEST_F(TexLiveInstallTest, HappyPathReportsEveryStepAndTheBinFolder) {
  publish_installer({});
  testing::TestApp app(environment());
  auto channel = app.channels.open_channel(1);
  ASSERT_TRUE(install_texlive(channel, app.states.install, app.handle));
  auto recording = app.channels.channel(1);
  // Installer lines may follow the final message: wait for both.
  ASSERT_TRUE(wait_until([&] {
    auto messages = recording->messages();
    // Asking for exactly one final message here makes the wait fail if a second one turns up
    // before the installer's lines are complete.
    return final_messages(messages).size() == 1 &&
           std::ranges::find(messages, progress("installer done")) != messages.end() &&
           std::ranges::find(messages, progress("a warning")) != messages.end();
  }));
  const auto messages = recording->messages();

  // The warning comes from standard error, and its place among the other lines isn't fixed. It is
  // left out of the order check, having been looked for above.
  std::vector<std::string> stdout_order;
  for (const auto& message : messages) {
    if (message != progress("a warning") && !is_final(message)) stdout_order.push_back(message);
  }
  // The empty line is reported as an empty message, the CRLF line loses its carriage return, and
  // the invalid byte arrives as U+FFFD, written here as EF BF BD.
  const std::vector<std::string> expected_order = {
      progress("Downloading TeX Live installer..."),
      progress("Download complete."),
      progress("Extracting installer..."),
      progress("Extraction complete."),
      progress("Running TeX Live installer (this may take several minutes)..."),
      progress("installer started"),
      progress(""),
      progress("crlf line"),
      progress("bad \xEF\xBF\xBD line"),
      progress("installer done"),
  };
  EXPECT_EQ(stdout_order, expected_order);
  EXPECT_EQ(final_messages(messages),
            std::vector<std::string>{R"({"type":"Finished","success":true,"texlive_path":")" +
                                     texdir() + R"(/bin/x86_64-linux"})"});
  // Waits instead of checking at once, because the work folder may still be there when the final
  // message arrives.
  EXPECT_TRUE(wait_until([&] { return temp_folder_empty(); })) << "work folder left behind";
  EXPECT_TRUE(fs::exists(texdir() + "/bin/x86_64-linux/pdflatex"));
}

// Success means exit code 0 or a pdflatex in place, so an installer that ends with 1 after
// installing it still counts. The path is reported whenever pdflatex is there and is null
// otherwise.
TEST_F(TexLiveInstallTest, InstallerOutcomeDecidesFinished) {
  struct Case {
    const char* name;
    InstallerBehaviour behaviour;
    bool success;
    bool with_path;
  };
  const std::vector<Case> cases = {
      {"exit 0 without pdflatex", {0, false, false}, true, false},
      {"exit 1 with pdflatex", {1, true, false}, true, true},
      {"exit 1 without pdflatex", {1, false, false}, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    // A pdflatex left over from the case before would make the next one look successful.
    fs::remove_all(texdir(), ignored);
    publish_installer(c.behaviour);
    testing::TestApp app(environment());
    const auto finals = final_messages(install(app));
    const std::string path =
        c.with_path ? "\"" + texdir() + "/bin/x86_64-linux\"" : std::string("null");
    EXPECT_EQ(finals, std::vector<std::string>{R"({"type":"Finished","success":)" +
                                               std::string(c.success ? "true" : "false") +
                                               R"(,"texlive_path":)" + path + "}"});
    EXPECT_TRUE(wait_until([&] { return temp_folder_empty(); }));
  }
}

// The page stops listening once the run has ended: every line the installer's
// output carries when it ends must come before the final message, including a
// line written by a process it left behind (within the run's time limit).
TEST_F(TexLiveInstallTest, TheInstallersLastLinesComeBeforeTheFinalMessage) {
  // With exit code 1 and no pdflatex the outcome is a failure, which shows that the late line is
  // awaited on that path too.
  publish_installer({.exit_code = 1, .create_pdflatex = false, .late_line = true});
  testing::TestApp app(environment());
  const auto messages = install(app);
  const auto final_at = std::ranges::find_if(messages, [](const std::string& m) { return is_final(m); });
  ASSERT_NE(final_at, messages.end());
  for (const auto& line : {progress("installer done"), progress("late line")}) {
    SCOPED_TRACE(line);
    const auto at = std::ranges::find(messages, line);
    ASSERT_NE(at, messages.end());
    // Both iterators point into the same vector, so comparing them compares the order of arrival.
    EXPECT_LT(at, final_at);
  }
}

// Each preparation breaks one link of the chain: the files themselves, the digest, or the
// signature.
TEST_F(TexLiveInstallTest, FailedDownloadOrCheckEndsWithErrorAndRunsNothing) {
  struct Case {
    const char* name;
    // A pointer to a member function, so a row can name the fixture method that sets up its
    // mirror.
    void (TexLiveInstallTest::*prepare)();
    const char* error_start;
  };
  // Only the start of the message is compared, since the rest carries details such as the address.
  const std::vector<Case> cases = {
      {"404", &TexLiveInstallTest::prepare_missing,
       R"({"type":"Error","message":"Download failed: HTTP status 404 for )"},
      {"bad checksum", &TexLiveInstallTest::prepare_bad_checksum,
       R"({"type":"Error","message":"Checksum check failed: )"},
      {"bad signature", &TexLiveInstallTest::prepare_bad_signature,
       R"({"type":"Error","message":"Signature check failed: )"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::error_code ignored;
    fs::remove_all(repository_folder(), ignored);
    fs::remove_all(texdir(), ignored);
    (this->*c.prepare)();
    testing::TestApp app(environment());
    const auto messages = install(app);
    // Exactly two messages: a failed check must end the run before "Download complete." is
    // reported.
    ASSERT_EQ(messages.size(), 2u);
    EXPECT_EQ(messages[0], progress("Downloading TeX Live installer..."));
    EXPECT_TRUE(messages[1].starts_with(c.error_start)) << messages[1];
    EXPECT_FALSE(fs::exists(texdir())) << "the installer ran";
    EXPECT_TRUE(wait_until([&] { return temp_folder_empty(); }));
  }
}

TEST_F(TexLiveInstallTest, ArchiveWithoutInstallerFolderIsAnError) {
  const std::string staged = root_ + "/staged";
  // Two near misses: a folder whose name lacks the hyphen and what follows it, and a file whose
  // name would fit. Neither may be taken for the unpacked installer folder.
  write_file(staged + "/install-tl/install-tl", "exit 0;\n");
  write_file(staged + "/install-tl-file", "not a folder\n");
  publish(staged);
  testing::TestApp app(environment());
  const auto messages = install(app);
  EXPECT_EQ(messages.back(),
            R"({"type":"Error","message":"Could not find extracted install-tl directory."})");
  // The archive itself was fine and unpacked; the search after it is the step that fails.
  EXPECT_EQ(messages[messages.size() - 2], progress("Extraction complete."));
  EXPECT_TRUE(wait_until([&] { return temp_folder_empty(); }));
}

TEST_F(TexLiveInstallTest, MissingPerlIsAStartFailure) {
  publish_installer({});
  // tar still needs gzip from the PATH the application hands its children.
  const std::string bin = root_ + "/bin-without-perl";
  fs::create_directories(bin);
  fs::create_symlink("/bin/gzip", bin + "/gzip");
  // The application's PATH now holds gzip and nothing else, so download and unpacking work and
  // starting perl is the first step to fail. The archive was published above with the test's own
  // PATH.
  testing::TestApp app(environment(bin));
  const auto messages = install(app);
  EXPECT_EQ(messages.back(),
            R"x({"type":"Error","message":"Failed to start installer: No such file or directory (os error 2)"})x");
  EXPECT_TRUE(wait_until([&] { return temp_folder_empty(); }));
}

// Stops a run by hand and checks the outcome, the process, the shared state and the work folder.
TEST_F(TexLiveInstallTest, StopDuringTheRunIsNeverASuccess) {
  // pdflatex is in place before the wait: a stopped run still reports failure.
  publish_installer({0, true, true});
  testing::TestApp app(environment());
  auto channel = app.channels.open_channel(1);
  ASSERT_TRUE(install_texlive(channel, app.states.install, app.handle));
  auto recording = app.channels.channel(1);
  std::optional<pid_t> pid;
  // The process id also serves as a signal: it is printed after pdflatex was created, so the stop
  // can't come too early.
  ASSERT_TRUE(wait_until([&] {
    for (const auto& message : recording->messages()) {
      const std::string prefix = R"({"type":"Progress","message":"pid )";
      // `stoi` stops at the closing quotation mark: in a message ending in pid 4711"} the part
      // after the prefix gives 4711.
      if (message.starts_with(prefix)) pid = std::stoi(message.substr(prefix.size()));
    }
    return pid.has_value();
  }));
  ASSERT_TRUE(stop_install(app.states.install));
  ASSERT_TRUE(wait_until([&] { return !final_messages(recording->messages()).empty(); }));
  EXPECT_EQ(final_messages(recording->messages()),
            std::vector<std::string>{R"({"type":"Finished","success":false,"texlive_path":null})"});
  // Signal 0 sends nothing and only asks whether the process exists. A killed process that nobody
  // had waited for would still be found, so ESRCH proves that it was ended and also reaped.
  EXPECT_EQ(::kill(*pid, 0), -1);
  EXPECT_EQ(errno, ESRCH);
  // The slot for the running installer must be empty again, or the second stop would act on a
  // process that is gone.
  EXPECT_TRUE(app.states.install.installer_process.empty());
  EXPECT_TRUE(wait_until([&] { return temp_folder_empty(); }));
  // Nothing running: a second stop is a no-op.
  EXPECT_TRUE(stop_install(app.states.install));
}

// Both runs use the same application state, which is how the second one finds the first and ends
// it.
TEST_F(TexLiveInstallTest, NewInstallationStopsTheRunningOne) {
  publish_installer({0, true, true});
  testing::TestApp app(environment());
  ASSERT_TRUE(install_texlive(app.channels.open_channel(1), app.states.install, app.handle));
  auto first = app.channels.channel(1);
  // Waits for the process id so that the first installer is really running, with its own unpacked
  // copy, before the archive on the mirror is replaced.
  ASSERT_TRUE(wait_until([&] {
    auto messages = first->messages();
    return std::ranges::any_of(messages, [](const std::string& m) {
      return m.starts_with(R"({"type":"Progress","message":"pid )");
    });
  }));
  publish_installer({0, true, false});
  // Uses channel 2, so the messages of the two runs stay apart.
  const auto second = install(app, 2);
  EXPECT_EQ(final_messages(second),
            std::vector<std::string>{R"({"type":"Finished","success":true,"texlive_path":")" +
                                     texdir() + R"(/bin/x86_64-linux"})"});
  ASSERT_TRUE(wait_until([&] { return !final_messages(first->messages()).empty(); }));
  // The stopped run gets a final message of its own on its own channel: a failure without a path,
  // although pdflatex was in place.
  EXPECT_EQ(final_messages(first->messages()),
            std::vector<std::string>{R"({"type":"Finished","success":false,"texlive_path":null})"});
  EXPECT_TRUE(wait_until([&] { return temp_folder_empty(); }));
}

// The home folder is checked before the run starts, so the call itself returns the error and
// neither a message nor a work folder appears.
TEST_F(TexLiveInstallTest, HomeUnsetRejectsTheCallAndSendsNothing) {
  auto env = environment();
  env.remove("HOME");
  testing::TestApp app(env);
  auto channel = app.channels.open_channel(1);
  const auto answer = install_texlive(channel, app.states.install, app.handle);
  ASSERT_FALSE(answer);
  EXPECT_EQ(answer.error(), "Could not determine home directory");
  EXPECT_TRUE(app.channels.channel(1)->messages().empty());
  EXPECT_TRUE(temp_folder_empty());
}

TEST_F(TexLiveInstallTest, WorkFolderIsCreatedExclusivelyAndPrivately) {
  platform::Environment env;
  env.set("TMPDIR", temp_);
  // A fixed time makes the name predictable: 1234 milliseconds after the epoch gives
  // lumeno-tl-1234.
  const auto now = std::chrono::system_clock::time_point(std::chrono::milliseconds(1234));
  const auto folder = texlive::create_work_folder(env, now);
  ASSERT_TRUE(folder) << folder.error();
  EXPECT_EQ(*folder, temp_ + "/lumeno-tl-1234");
  // Masking with `all` looks at the permission bits of owner, group and others together, so any
  // access beyond the owner's fails the check.
  EXPECT_EQ(fs::status(*folder).permissions() & fs::perms::all, fs::perms::owner_all);
  // The same time gives the same name. A folder that already exists is an error and isn't reused,
  // since someone else may have put it there.
  const auto again = texlive::create_work_folder(env, now);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "Failed to create temp directory: File exists (os error 17)");
  // A clock set before the epoch would give a negative number; the name uses 0 instead.
  EXPECT_EQ(texlive::work_folder_name(std::chrono::system_clock::time_point(
                std::chrono::milliseconds(-5))),
            "lumeno-tl-0");
}

// The key is part of the executable: a build installed anywhere has it, and
// the setting replaces it.
TEST(TexLiveSigningKey, BuiltInKeyUnlessTheSettingNamesAFile) {
  const testing::TempFolder work_folder("tl-key");
  const std::string work = work_folder.text();
  platform::Environment environment;
  // An empty path stands for the built-in key, and a variable set to an empty string counts the
  // same as an unset one.
  EXPECT_EQ(texlive::configured_signing_key(environment), "");
  environment.set("LUMENO_TEXLIVE_SIGNING_KEY", "");
  EXPECT_EQ(texlive::configured_signing_key(environment), "");
  environment.set("LUMENO_TEXLIVE_SIGNING_KEY", "keys/tl.gpg");
  // A relative setting is resolved against the current folder, so the path stays right for a child
  // process started somewhere else.
  EXPECT_EQ(texlive::configured_signing_key(environment),
            (fs::current_path() / "keys/tl.gpg").string());
  environment.set("LUMENO_TEXLIVE_SIGNING_KEY", "/etc/tl.gpg");
  EXPECT_EQ(texlive::configured_signing_key(environment), "/etc/tl.gpg");

  // A configured file is handed on as it is, with no copy made, which is why the work folder stays
  // empty.
  EXPECT_EQ(texlive::signing_keyring("/etc/tl.gpg", work), "/etc/tl.gpg");
  EXPECT_TRUE(fs::is_empty(work));
  // The built-in key exists only in memory, so it is written to the work folder to give the
  // signature check a file to read.
  const auto keyring = texlive::signing_keyring("", work);
  ASSERT_TRUE(keyring) << keyring.error();
  EXPECT_EQ(*keyring, work + "/texlive-signing-key.gpg");
  const std::string shipped = read_file(std::string(LUMENO_SOURCE_DIR) +
                                        "/app-config/texlive-signing-key.gpg");
  // `read_file` gives an empty string for a missing file, so without this check two missing files
  // would compare as equal.
  ASSERT_FALSE(shipped.empty());
  EXPECT_EQ(read_file(*keyring), shipped);

  // The work folder must already exist; a missing one is reported as an error and not created.
  const auto unwritable = texlive::signing_keyring("", work + "/missing");
  ASSERT_FALSE(unwritable);
  EXPECT_EQ(unwritable.error(), "Failed to write signing key: No such file or directory (os error 2)");
}

}  // namespace
}  // namespace lumeno
