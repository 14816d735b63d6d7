// The signature check against keys and signatures made by minisign itself.

#include "commands/updater/minisign.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "updater/updater_test_support.h"

namespace lumeno::updater {
namespace {

using updater_test::SigningKey;
using updater_test::TempDir;

// The keys and the signed file are made once for the suite and shared through static members.
// Tests alter only copies in memory, so they do not depend on the order they run in.
class MinisignTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    // The folder comes first because both keys are made inside it; the tear-down goes the other
    // way round, so that the folder outlives them.
    dir_ = std::make_unique<TempDir>();
    key_ = std::make_unique<SigningKey>(dir_->path(), "release");
    other_key_ = std::make_unique<SigningKey>(dir_->path(), "other");
    file_ = dir_->path() / "package.tar.gz";
    // The length is given because the literal alone would end at the zero, after 14 bytes instead
    // of 27. The zero checks that the content is handled as bytes and not as a C string.
    updater_test::write_file(file_, std::string("package bytes \0 with a zero", 27));
  }
  static void TearDownTestSuite() {
    other_key_.reset();
    key_.reset();
    dir_.reset();
  }

  // Uses EXPECT because gtest's ASSERT macros can only leave a function that returns void. After a
  // failure the default key lets the test go on.
  static MinisignPublicKey public_key(const SigningKey& key) {
    auto parsed = parse_minisign_public_key(key.public_text());
    EXPECT_TRUE(parsed.has_value()) << parsed.error();
    return parsed.value_or(MinisignPublicKey{});
  }

  static inline std::unique_ptr<TempDir> dir_;
  static inline std::unique_ptr<SigningKey> key_;
  static inline std::unique_ptr<SigningKey> other_key_;
  static inline std::filesystem::path file_;
};

// Replaces the line `index` (from 0) of a signature text.
std::string with_line(const std::string& text, std::size_t index, const std::string& line) {
  // Splits at the line feeds and puts one after each line again, so text behind the last line feed
  // would be lost; the signatures passed in end with one. at() throws if there is no line `index`.
  std::vector<std::string> lines;
  std::size_t start = 0;
  for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
    lines.push_back(text.substr(start, end - start));
  }
  lines.at(index) = line;
  std::string joined;
  for (const auto& each : lines) joined += each + "\n";
  return joined;
}

// Steps past `index` line feeds and returns what follows, without its own line feed. The text must
// have a line of that index, counted from 0.
std::string line_of(const std::string& text, std::size_t index) {
  std::size_t start = 0;
  for (std::size_t skipped = 0; skipped < index; ++skipped) start = text.find('\n', start) + 1;
  return text.substr(start, text.find('\n', start) - start);
}

TEST_F(MinisignTest, ChecksSignaturesOfEachKind) {
  const std::string bytes = updater_test::read_file(file_);
  const std::string prehashed = key_->sign(file_);
  const std::string legacy = key_->sign(file_, true);
  std::string altered = bytes;
  // Flips the lowest bit of the "g" in "package" (0x67 becomes 0x66), the smallest possible
  // change, with the length kept.
  altered[5] ^= 0x01;
  // The other key's signature, claiming to be by the release key.
  const std::string by_other = other_key_->sign(file_);
  const auto release_id = public_key(*key_).key_id;
  // A foreign signature is already refused for its key id. Overwriting the id in the parsed form
  // gets it past that check, so the signature itself has to give it away.
  auto posing = *parse_minisign_signature(by_other);
  posing.key_id = release_id;

  struct Case {
    const char* name;
    std::string signature;
    std::string bytes;
    std::string error;  // empty: valid
  };
  const std::vector<Case> cases = {
      {"prehashed", prehashed, bytes, ""},
      {"legacy", legacy, bytes, ""},
      {"a byte altered, prehashed", prehashed, altered, "the signature does not match the file"},
      {"a byte altered, legacy", legacy, altered, "the signature does not match the file"},
      {"a byte cut off", prehashed, bytes.substr(0, bytes.size() - 1),
       "the signature does not match the file"},
      {"trusted comment altered", with_line(prehashed, 2, "trusted comment: timestamp:1"), bytes,
       "the trusted comment's signature does not match"},
      {"untrusted comment altered", with_line(prehashed, 0, "untrusted comment: anything"), bytes,
       ""},
      {"by another key", by_other, bytes,
       "the signature is by key " + key_id_text(public_key(*other_key_).key_id) +
           ", not by key " + key_id_text(release_id)},
  };
  const auto key = public_key(*key_);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto signature = parse_minisign_signature(c.signature);
    ASSERT_TRUE(signature.has_value()) << signature.error();
    const auto verified = verify_minisign(key, *signature, c.bytes);
    if (c.error.empty()) {
      EXPECT_TRUE(verified.has_value()) << verified.error();
    } else {
      ASSERT_FALSE(verified.has_value());
      EXPECT_EQ(verified.error(), c.error);
    }
  }
  EXPECT_EQ(verify_minisign(key, posing, bytes).error(), "the signature does not match the file");
  // The form is told by the algorithm bytes: a prehashed signature read as a
  // legacy one fails.
  auto as_legacy = *parse_minisign_signature(prehashed);
  // If the signature were not prehashed, the assignment below would change nothing and the test
  // would prove nothing.
  ASSERT_TRUE(as_legacy.prehashed);
  as_legacy.prehashed = false;
  EXPECT_FALSE(verify_minisign(key, as_legacy, bytes).has_value());
}

TEST_F(MinisignTest, ReadsTheKeyIdAsMinisignWritesIt) {
  const std::string text = key_->public_text();
  // minisign ends this comment with the key id it worked out itself, which gives key_id_text a
  // reference from outside this code.
  const std::string comment = line_of(text, 0);
  EXPECT_TRUE(comment.ends_with(key_id_text(public_key(*key_).key_id))) << comment;
}

// The bytes are written from last to first as one hexadecimal number. In the first value the last
// byte, 0x04, gives "4" and not "04", so the text has 15 digits instead of 16. Zeros further in
// stay, as the second value shows.
TEST(MinisignKeyId, IsWrittenWithoutLeadingZerosAsMinisignWritesIt) {
  // The bytes are little-endian: the last one is the number's highest.
  EXPECT_EQ(key_id_text(KeyId{0xA8, 0x68, 0xBB, 0x83, 0x5F, 0x03, 0x44, 0x04}), "444035F83BB68A8");
  EXPECT_EQ(key_id_text(KeyId{0x01, 0, 0, 0, 0, 0, 0, 0xF0}), "F000000000000001");
  // Dropping the leading zeros must still leave one digit.
  EXPECT_EQ(key_id_text(KeyId{}), "0");
}

TEST_F(MinisignTest, RefusesMalformedKeys) {
  const std::string good = key_->public_text();
  const std::string key_line = line_of(good, 1);
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // A 42-byte key takes 56 base64 digits. Dropping the first and adding "!" keeps 56 characters,
  // so only the alphabet is at fault; the first 52 digits decode to 39 bytes, so only the length
  // is. "RW" begins the bytes "Ed", and "RV" turns the second one from 0x64 into 0x54.
  const std::vector<Case> cases = {
      {"empty", "", "a key has two lines"},
      {"one line", key_line + "\n", "a key has two lines"},
      {"three lines", good + "more\n", "a key has two lines"},
      {"no untrusted comment", "comment\n" + key_line + "\n",
       "the first line is not an untrusted comment"},
      {"not base64", "untrusted comment: k\n" + key_line.substr(1) + "!\n",
       "the second line is not the base64 of a 42-byte key"},
      {"too short", "untrusted comment: k\n" + key_line.substr(0, 52) + "\n",
       "the second line is not the base64 of a 42-byte key"},
      // The first two base64 digits carry "E" and half of "d".
      {"another algorithm", "untrusted comment: k\nRV" + key_line.substr(2) + "\n",
       "the key is not an Ed25519 key"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_minisign_public_key(c.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), c.error);
  }
  // Without its last line feed and with Windows line ends it is the same key.
  EXPECT_TRUE(parse_minisign_public_key(good.substr(0, good.size() - 1)).has_value());
  // Here each line ends in a carriage return and a line feed, and the carriage return must not
  // count as part of the line.
  EXPECT_TRUE(parse_minisign_public_key(line_of(good, 0) + "\r\n" + key_line + "\r\n").has_value());
}

TEST_F(MinisignTest, RefusesMalformedSignatures) {
  const std::string good = key_->sign(file_);
  const std::string signature_line = line_of(good, 1);
  const std::string comment_signature = line_of(good, 3);
  struct Case {
    const char* name;
    std::string text;
    std::string error;
  };
  // The short signatures are cut at whole groups of four digits, so they decode and fail by size
  // alone: 96 digits give 72 bytes, not 74, and 84 give 63, not 64. Searching back from size - 2
  // skips the final line feed, so that case keeps three lines. The huge text is a single line, yet
  // the error is about its length: that is checked before the lines are counted.
  const std::vector<Case> cases = {
      {"empty", "", "a signature has four lines"},
      {"no global signature", good.substr(0, good.rfind('\n', good.size() - 2) + 1),
       "a signature has four lines"},
      {"no untrusted comment", with_line(good, 0, "comment"),
       "the first line is not an untrusted comment"},
      {"signature not base64", with_line(good, 1, "@@@@"),
       "the second line is not the base64 of a 74-byte signature"},
      {"signature too short", with_line(good, 1, signature_line.substr(0, 96)),
       "the second line is not the base64 of a 74-byte signature"},
      {"another algorithm", with_line(good, 1, "RX" + signature_line.substr(2)),
       "the signature is not an Ed25519 signature"},
      {"no trusted comment", with_line(good, 2, "comment: x"),
       "the third line is not a trusted comment"},
      {"global signature too short", with_line(good, 3, comment_signature.substr(0, 84)),
       "the fourth line is not the base64 of a 64-byte signature"},
      {"huge", std::string(10000, 'A'), "the signature text is too long"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = parse_minisign_signature(c.text);
    ASSERT_FALSE(parsed.has_value());
    EXPECT_EQ(parsed.error(), c.error);
  }
}

TEST_F(MinisignTest, TakesTheTextOrItsBase64) {
  const std::string text = key_->public_text();
  const std::string base64 = updater_test::base64_of(text);
  // Both accepted forms come out as the same text, so the parsers have to know only that one.
  EXPECT_EQ(minisign_text_of(text), text);
  EXPECT_EQ(minisign_text_of(base64), text);
  // As `base64` wraps it, and with a line feed at the end.
  EXPECT_EQ(minisign_text_of(base64.substr(0, 76) + "\n" + base64.substr(76) + "\n"), text);
  // "RWQ=" is valid base64, but of two bytes and not of a minisign text. The second value is no
  // base64, and the third decodes to a text with the wrong start. All three get the same message.
  for (const std::string& value : {std::string("RWQ="), std::string("not base64 at all"),
                                  updater_test::base64_of("comment: x\n")}) {
    EXPECT_EQ(minisign_text_of(value).error(),
              "is neither a text that starts with \"untrusted comment:\" nor the base64 of one")
        << value;
  }
}

}  // namespace
}  // namespace lumeno::updater
