#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <string>
#include <string_view>

namespace lumeno::updater {

// Keys and signatures in the minisign format (Ed25519).
//
// Public key text: "untrusted comment: ..." and a line with the base64 of
// "Ed", the 8-byte key id and the 32-byte key.
//
// Signature text: "untrusted comment: ...", a line with the base64 of the
// algorithm ("Ed": the signature is over the bytes themselves; "ED": over
// their BLAKE2b-512 digest), the key id and the 64-byte signature; then
// "trusted comment: ..." and the base64 of a second signature, by the same
// key, over the first signature followed by the trusted comment's text. The
// trusted comment is thereby bound to the signature, the untrusted ones are
// not.

using KeyId = std::array<std::uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<std::uint8_t, 32> key{};
};

struct MinisignSignature {
  bool prehashed = false;
  KeyId key_id{};
  std::array<std::uint8_t, 64> signature{};
  std::string trusted_comment;  // the text after "trusted comment: "
  std::array<std::uint8_t, 64> comment_signature{};
};

// The key id as minisign writes it: the 8 bytes read as a little-endian
// number, in upper-case hexadecimal without leading zeros.
std::string key_id_text(const KeyId& id);

// The errors say what is wrong with the text, without naming it.
std::expected<MinisignPublicKey, std::string> parse_minisign_public_key(std::string_view text);
std::expected<MinisignSignature, std::string> parse_minisign_signature(std::string_view text);

// Whether `signature` is a signature of `bytes` by `key` with a trusted
// comment that belongs to it. The error says which check failed.
std::expected<void, std::string> verify_minisign(const MinisignPublicKey& key,
                                                 const MinisignSignature& signature,
                                                 std::string_view bytes);

// Keys and signatures may be carried as their text or as the base64 of their
// text (as a setting on one line must): a value that starts with
// "untrusted comment:" is the text itself, any other is decoded. The error,
// to follow the value's name, says the value is neither.
std::expected<std::string, std::string> minisign_text_of(std::string_view value);

}  // namespace lumeno::updater
