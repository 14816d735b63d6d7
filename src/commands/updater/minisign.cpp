/*
 * Reads minisign keys and signatures and checks a signature with libsodium. A value from a setting
 * first goes through minisign_text_of(), which yields the plain text; the two parsers split that
 * into lines, decode the base64 and check sizes and algorithm letters. The parsers do no
 * cryptography: a parsed signature means nothing until verify_minisign() has accepted it together
 * with the key and the signed bytes.
 */
#include "commands/updater/minisign.h"

#include <sodium.h>

#include <algorithm>
#include <cstdio>
#include <optional>
#include <vector>

namespace lumeno::updater {
namespace {

constexpr std::string_view kUntrusted = "untrusted comment: ";
constexpr std::string_view kTrusted = "trusted comment: ";
// Longer texts are no key or signature of ours; the bound keeps a bad value
// from costing anything.
constexpr std::size_t kMaxText = 8192;

// Safe to call from several threads and more than once.
bool sodium_ready() { return sodium_init() >= 0; }

// The lines of the text, each without its line feed (and a carriage return
// before it); one final line feed is optional.
std::vector<std::string_view> lines_of(std::string_view text) {
  std::vector<std::string_view> lines;
  // Otherwise a final line feed would count as one more, empty line and the exact line counts in
  // the parsers would fail. Only one is dropped, so a text with a blank line at its end is
  // refused.
  if (text.ends_with('\n')) text.remove_suffix(1);
  for (;;) {
    const auto end = text.find('\n');
    std::string_view line = text.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    lines.push_back(line);
    if (end == std::string_view::npos) return lines;
    text.remove_prefix(end + 1);
  }
}

// `ignored` are characters passed over (line breaks of a wrapped value).
std::optional<std::vector<std::uint8_t>> decode_base64(std::string_view text,
                                                       const char* ignored = nullptr) {
  // Four characters give three bytes; the extra three cover the rounding down. The 56 characters
  // of a 42-byte key get 45 bytes of room.
  std::vector<std::uint8_t> bytes(text.size() / 4 * 3 + 3);
  std::size_t length = 0;
  const char* end = nullptr;
  // Because `end` is passed, libsodium stops at the first character it cannot use without calling
  // that an error. The comparison with the end of the text is what refuses trailing characters.
  if (sodium_base642bin(bytes.data(), bytes.size(), text.data(), text.size(), ignored, &length,
                        &end, sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size()) {
    return std::nullopt;
  }
  // Cuts the spare room off, so that callers can compare the size with the exact length they
  // expect.
  bytes.resize(length);
  return bytes;
}

// Copies N bytes without a bounds check; the caller must have checked that `bytes` holds at least
// from + N.
template <std::size_t N>
void copy_into(std::array<std::uint8_t, N>& target, const std::vector<std::uint8_t>& bytes,
               std::size_t from) {
  std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(from), N, target.begin());
}

}  // namespace

std::string key_id_text(const KeyId& id) {
  std::string text;
  // The last byte is the most significant, so it is written first: the bytes AB 0C followed by six
  // zero bytes become "0000000000000CAB", then "CAB".
  for (auto byte = id.rbegin(); byte != id.rend(); ++byte) {
    char digits[3];
    std::snprintf(digits, sizeof digits, "%02X", *byte);
    text += digits;
  }
  // Written as minisign writes it: a number, without leading zeros.
  const auto first = text.find_first_not_of('0');
  return first == std::string::npos ? std::string("0") : text.substr(first);
}

std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text) {
  if (text.size() > kMaxText) return std::unexpected(std::string("the key text is too long"));
  const auto lines = lines_of(text);
  if (lines.size() != 2) return std::unexpected(std::string("a key has two lines"));
  if (!lines[0].starts_with(kUntrusted)) {
    return std::unexpected(std::string("the first line is not an untrusted comment"));
  }
  const auto bytes = decode_base64(lines[1]);
  // 2 bytes of algorithm, 8 of key id and 32 of key. The fixed offsets 0, 2 and 10 below rely on
  // this check.
  if (!bytes || bytes->size() != 42) {
    return std::unexpected(std::string("the second line is not the base64 of a 42-byte key"));
  }
  if ((*bytes)[0] != 'E' || (*bytes)[1] != 'd') {
    return std::unexpected(std::string("the key is not an Ed25519 key"));
  }
  MinisignPublicKey key;
  copy_into(key.key_id, *bytes, 2);
  copy_into(key.key, *bytes, 10);
  return key;
}

std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text) {
  if (text.size() > kMaxText) return std::unexpected(std::string("the signature text is too long"));
  const auto lines = lines_of(text);
  if (lines.size() != 4) return std::unexpected(std::string("a signature has four lines"));
  if (!lines[0].starts_with(kUntrusted)) {
    return std::unexpected(std::string("the first line is not an untrusted comment"));
  }
  const auto signature = decode_base64(lines[1]);
  // 2 bytes of algorithm, 8 of key id and 64 of signature, again read at offsets 0, 2 and 10.
  if (!signature || signature->size() != 74) {
    return std::unexpected(std::string("the second line is not the base64 of a 74-byte signature"));
  }
  MinisignSignature parsed;
  if ((*signature)[0] != 'E' || ((*signature)[1] != 'd' && (*signature)[1] != 'D')) {
    return std::unexpected(std::string("the signature is not an Ed25519 signature"));
  }
  // The letter's case decides what verify_minisign() checks: the digest for "D", the bytes
  // themselves for "d".
  parsed.prehashed = (*signature)[1] == 'D';
  copy_into(parsed.key_id, *signature, 2);
  copy_into(parsed.signature, *signature, 10);
  if (!lines[2].starts_with(kTrusted)) {
    return std::unexpected(std::string("the third line is not a trusted comment"));
  }
  // Kept byte for byte, without the prefix and the line ending, since the second signature covers
  // exactly this text.
  parsed.trusted_comment = std::string(lines[2].substr(kTrusted.size()));
  const auto comment_signature = decode_base64(lines[3]);
  if (!comment_signature || comment_signature->size() != 64) {
    return std::unexpected(
        std::string("the fourth line is not the base64 of a 64-byte signature"));
  }
  copy_into(parsed.comment_signature, *comment_signature, 0);
  return parsed;
}

std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key,
                                                 const MinisignSignature& signature,
                                                 std::string_view bytes) {
  // libsodium must be initialised before its other functions are used; repeated calls do no harm.
  if (!sodium_ready()) return std::unexpected(std::string("the signature library did not start"));
  // Comparing the ids first gives a message that names both keys. A match proves nothing by
  // itself, as neither signature covers the id; the checks below decide.
  if (signature.key_id != key.key_id) {
    return std::unexpected("the signature is by key " + key_id_text(signature.key_id) +
                           ", not by key " + key_id_text(key.key_id));
  }
  const auto* data = reinterpret_cast<const unsigned char*>(bytes.data());
  int checked = -1;
  if (signature.prehashed) {
    // The longest digest, 64 bytes and without a key, is BLAKE2b-512. The signature was made over
    // these 64 bytes, so another length would never match.
    std::array<unsigned char, crypto_generichash_BYTES_MAX> digest{};
    crypto_generichash(digest.data(), digest.size(), data, bytes.size(), nullptr, 0);
    checked = crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(),
                                          key.key.data());
  } else {
    checked = crypto_sign_verify_detached(signature.signature.data(), data, bytes.size(),
                                          key.key.data());
  }
  if (checked != 0) return std::unexpected(std::string("the signature does not match the file"));
  // The message of the second signature is the 64 raw signature bytes followed directly by the
  // comment. This ties the comment to this signature: one taken from another signature of the same
  // key fails here.
  std::string signed_comment(signature.signature.begin(), signature.signature.end());
  signed_comment += signature.trusted_comment;
  if (crypto_sign_verify_detached(signature.comment_signature.data(),
                                  reinterpret_cast<const unsigned char*>(signed_comment.data()),
                                  signed_comment.size(), key.key.data()) != 0) {
    return std::unexpected(std::string("the trusted comment's signature does not match"));
  }
  return {};
}

std::expected<std::string, std::string> minisign_text_of(std::string_view value) {
  // The prefix is compared without the space that the parsers require after it. Length is not
  // checked here either; the parsers refuse a text that is too long.
  if (value.starts_with("untrusted comment:")) return std::string(value);
  const auto neither = [] {
    return std::unexpected(std::string(
        "is neither a text that starts with \"untrusted comment:\" nor the base64 of one"));
  };
  if (value.size() > kMaxText) return neither();
  auto bytes = decode_base64(value, " \t\r\n");
  if (!bytes) return neither();
  std::string text(bytes->begin(), bytes->end());
  // Much unrelated text happens to be valid base64, so the decoded result must show the prefix as
  // well.
  if (!text.starts_with("untrusted comment:")) return neither();
  return text;
}

}  // namespace lumeno::updater
