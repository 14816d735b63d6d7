/*
 * Tests UTF-8 checking and repair against each other and against hand-written bytes. The tables
 * pin down how many replacement characters broken input gives and that valid text passes
 * untouched. The two loops cover ground a table cannot: encode builds code points in correct and
 * overlong forms for is_valid_utf8, and the last test repairs all two-byte strings.
 */
#include "platform/utf8.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace lumeno::platform {
namespace {

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

// The bytes must be ill-formed in each row, because the loop also expects is_valid_utf8 to refuse
// them.
struct RepairCase {
  const char* name;
  std::string bytes;
  std::string expected;
};

// Each ill-formed stretch is replaced by as many U+FFFD as Unicode's
// "maximal subpart" practice gives, which is what editors and compilers agree on;
// a count that differs would shift columns in the log view.
TEST(Utf8Repair, ReplacesEachMaximalSubpartOnce) {
  // A stretch counts as one when it could still have grown into a character. E2 82 is the start of
  // a valid sequence and gives one U+FFFD, but E0 cannot be followed by 80, so E0 80 AF gives
  // three. In F1 80 80 E1 80 C2 the stretches are F1 80 80, E1 80 and C2, again three.
  const std::vector<RepairCase> cases = {
      {"lone continuation byte", "\x80", R},
      {"continuation bytes after a complete character", "\xC3\xA9\xA9\xA9", "\xC3\xA9" + R + R},
      {"two-byte overlong lead C0", "\xC0\xAF", R + R},
      {"two-byte overlong lead C1", "\xC1\xBF", R + R},
      {"three-byte overlong", "\xE0\x80\xAF", R + R + R},
      {"three-byte overlong at the edge", "\xE0\x9F\xBF", R + R + R},
      {"encoded surrogate", "\xED\xA0\x80", R + R + R},
      {"four-byte overlong", "\xF0\x8F\xBF\xBF", R + R + R + R},
      {"above U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
      {"lead F5 can never start a character", "\xF5\x80\x80\x80", R + R + R + R},
      {"byte FF", "a\xFF" "b", "a" + R + "b"},
      {"truncated three-byte at the end", "ok\xE2\x82", "ok" + R},
      {"truncated four-byte at the end", "\xF0\x9D\x84", R},
      {"truncated sequence before ASCII", "\xE2\x82x", R + "x"},
      {"truncated sequence before a new lead", "\xC3\xC3\xA9", R + "\xC3\xA9"},
      {"truncated four-byte before a three-byte lead", "\xF1\x80\x80\xE1\x80\xC2" "b",
       R + R + R + "b"},
      // Unicode's own worked example for the practice.
      {"mixed sample", "\x61\xF1\x80\x80\xE1\x80\xC2\x62\x80\x63\x80\xBF\x64",
       "a" + R + R + R + "b" + R + "c" + R + R + "d"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_FALSE(is_valid_utf8(c.bytes));
    const std::string repaired = to_valid_utf8(c.bytes);
    EXPECT_EQ(repaired, c.expected);
    EXPECT_TRUE(is_valid_utf8(repaired));
  }
}

TEST(Utf8Repair, LeavesValidTextUnchanged) {
  // The text with a zero byte needs its length, 3 + 1 + 6 = 10, because a plain literal would end
  // at the zero.
  const std::vector<std::string> texts = {
      "",
      "\\documentclass{article}",
      std::string("nul\0inside", 10),
      "\xC3\xA9t\xC3\xA9",          // été
      "\xE2\x82\xAC",               // U+20AC
      "\xED\x9F\xBF",               // U+D7FF, just below the surrogates
      "\xEE\x80\x80",               // U+E000, just above them
      "\xF0\x9D\x84\x9E",           // U+1D11E
      "\xF4\x8F\xBF\xBF",           // U+10FFFF
      "\xEF\xBF\xBD",               // U+FFFD itself
  };
  for (const auto& text : texts) {
    // Prints the bytes in escaped form, so the zero byte and other unprintable ones stay readable
    // in a failure message.
    SCOPED_TRACE(::testing::PrintToString(text));
    EXPECT_TRUE(is_valid_utf8(text));
    EXPECT_EQ(to_valid_utf8(text), text);
  }
}

// Packs the value into the requested length without asking whether that form is allowed, which is
// how overlong forms, surrogates and values above U+10FFFF get made. U+20AC gives E2 82 AC in
// three bytes and the overlong F0 82 82 AC in four. The value must fit the length, or its high
// bits would spill into the lead byte's marker.
std::string encode(std::uint32_t code_point, int length) {
  std::string out;
  switch (length) {
    case 1:
      out += static_cast<char>(code_point);
      break;
    case 2:
      out += static_cast<char>(0xC0 | (code_point >> 6));
      out += static_cast<char>(0x80 | (code_point & 0x3F));
      break;
    case 3:
      out += static_cast<char>(0xE0 | (code_point >> 12));
      out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code_point & 0x3F));
      break;
    default:
      out += static_cast<char>(0xF0 | (code_point >> 18));
      out += static_cast<char>(0x80 | ((code_point >> 12) & 0x3F));
      out += static_cast<char>(0x80 | ((code_point >> 6) & 0x3F));
      out += static_cast<char>(0x80 | (code_point & 0x3F));
      break;
  }
  return out;
}

// The limits follow from the payload of each form: 7 bits in one byte, 11 in two, 16 in three.
int shortest_length(std::uint32_t code_point) {
  if (code_point < 0x80) return 1;
  if (code_point < 0x800) return 2;
  if (code_point < 0x10000) return 3;
  return 4;
}

// The lead-byte table is easy to get wrong at one boundary; walking every code
// point in every encoding length checks all of them at once.
TEST(Utf8Validity, AcceptsExactlyTheShortestEncodingOfEachScalarValue) {
  // A four-byte form carries 3 + 6 + 6 + 6 = 21 bits, so 0x1FFFFF is the largest value encode can
  // write. Going past U+10FFFF checks that the excess is refused.
  for (std::uint32_t code_point = 0; code_point <= 0x1FFFFF; ++code_point) {
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    const bool scalar = !surrogate && code_point <= 0x10FFFF;
    const int shortest = shortest_length(code_point);
    for (int length = shortest; length <= 4; ++length) {
      if (length == 1 && code_point >= 0x80) continue;
      if (length == 2 && code_point >= 0x800) continue;
      if (length == 3 && code_point >= 0x10000) continue;
      // U+0041 must pass as one byte and fail in two, three and four; a surrogate must fail in
      // both of its forms.
      const bool expected = scalar && length == shortest;
      if (is_valid_utf8(encode(code_point, length)) != expected) {
        ADD_FAILURE() << "U+" << std::hex << code_point << " in " << length << " bytes";
        // Stops at the first mismatch, since one wrong boundary could otherwise report thousands
        // of code points.
        return;
      }
    }
  }
}

TEST(Utf8Repair, AnyTwoBytesComeOutValidAndRepairIsStable) {
  for (int first = 0; first < 256; ++first) {
    for (int second = 0; second < 256; ++second) {
      // The braces build a string of exactly two characters, so zero bytes are kept.
      const std::string bytes = {static_cast<char>(first), static_cast<char>(second)};
      const std::string repaired = to_valid_utf8(bytes);
      // Repairing a second time must change nothing, or text passing through two repairs would
      // differ from text repaired once.
      if (!is_valid_utf8(repaired) || to_valid_utf8(repaired) != repaired) {
        ADD_FAILURE() << "bytes " << first << " " << second;
        return;
      }
    }
  }
}

}  // namespace
}  // namespace lumeno::platform
