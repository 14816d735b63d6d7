/*
 * Reads BibTeX text in one forward pass and returns its entries in file order. The run loop jumps
 * from "@" to "@", and parse_command picks the body reader for each kind; all of them advance the
 * shared position pos_. @string definitions fill a table that later values draw on, so a
 * definition must come before its use. A malformed command is skipped and the first such error
 * kept, while passing an expansion limit ends the parse.
 */
#include "commands/bibtex/bibtex_parser.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <utility>

#include "commands/bibtex/abbreviation_table.h"
#include "commands/bibtex/character_classes.h"
#include "commands/bibtex/source_position.h"
#include "commands/bibtex/value_text.h"

namespace lumeno::bibtex {
namespace {

using Step = std::expected<void, std::string>;
// A value, or nothing when it uses an abbreviation that is not defined.
using ValueStep = std::expected<std::optional<std::string>, std::string>;

// One object parses one text: run uses up the position and the budget and moves the entries out.
// The text is viewed, not copied, so it must outlive the parser.
class Parser {
 public:
  Parser(std::string_view text, const ExpansionLimits& limits)
      : text_(text), limits_(limits), expansion_left_(limits.expansion_budget_bytes) {}

  std::expected<std::vector<ParsedEntry>, std::string> run() {
    std::optional<std::string> first_error;
    while (!at_end()) {
      const char* at = static_cast<const char*>(
          std::memchr(text_.data() + pos_, '@', text_.size() - pos_));
      if (at == nullptr) break;
      pos_ = static_cast<std::size_t>(at - text_.data()) + 1;
      // As BibTeX does, a stray "@" or a malformed entry costs only itself:
      // the search for the next entry goes on from where reading stopped,
      // which is always past the "@", so the text is read once.
      auto step = parse_command();
      if (step) continue;
      // A file that expands beyond the limits is refused whole: going on
      // would only spend the budget again.
      if (limit_exceeded_) return std::unexpected(std::move(step.error()));
      if (!first_error) first_error = std::move(step.error());
    }
    // One readable entry is enough for success, and earlier errors are then dropped. A text with
    // neither entries nor errors gives an empty list.
    if (first_error && entries_.empty()) return std::unexpected(std::move(*first_error));
    return std::move(entries_);
  }

 private:
  bool at_end() const { return pos_ >= text_.size(); }
  // Has no bounds check; callers test at_end first.
  char current() const { return text_[pos_]; }

  void skip_spaces() {
    while (!at_end() && is_space(current())) ++pos_;
  }

  // Returns an empty view and leaves pos_ alone when no name starts here; callers decide what that
  // means.
  std::string_view read_name() {
    const std::size_t start = pos_;
    while (!at_end() && is_name_byte(current())) ++pos_;
    return text_.substr(start, pos_ - start);
  }

  std::unexpected<std::string> fail(std::size_t offset, std::string_view what) const {
    return std::unexpected(describe_position(text_, offset) + ": " + std::string(what));
  }

  // The error is placed at the end of the text, but the opening is named too, since that is where
  // the missing delimiter has to be sought.
  std::unexpected<std::string> fail_unclosed(std::size_t opened_at, std::string_view what) const {
    return fail(text_.size(), "unexpected end of file: " + std::string(what) + " that begins at " +
                                  describe_position(text_, opened_at) + " is not closed");
  }

  // After "@".
  Step parse_command() {
    // pos_ is already one past the "@", so this is the offset of the "@" itself, kept for messages
    // about an unclosed entry.
    const std::size_t at = pos_ - 1;
    skip_spaces();
    const std::string_view type = read_name();
    if (type.empty()) return fail(pos_, "expected an entry type after \"@\"");
    const std::string kind = ascii_lower(type);
    skip_spaces();
    // Comes before the end and delimiter checks because a bare @comment is accepted even as the
    // last word of the text.
    if (kind == "comment") return skip_comment_body();
    if (at_end()) return fail_unclosed(at, "the entry");
    const char open = current();
    if (open != '{' && open != '(') return fail(pos_, "expected \"{\" or \"(\" after the entry type");
    ++pos_;
    const char close = open == '{' ? '}' : ')';
    if (kind == "string") return parse_string_body(at, close);
    if (kind == "preamble") return parse_preamble_body(at, close);
    return parse_entry_body(at, close, kind);
  }

  // A delimited @comment body is skipped whole, so that commented-out entries
  // stay out. A bare "@comment" is only a word in the text between entries.
  Step skip_comment_body() {
    if (at_end() || (current() != '{' && current() != '(')) return {};
    const std::size_t opened_at = pos_;
    const char close = current() == '{' ? '}' : ')';
    ++pos_;
    std::size_t depth = 0;
    for (; !at_end(); ++pos_) {
      const char c = current();
      // Only braces nest: in "(a {)} b)" the first ")" is at depth 1 and is passed over, and the
      // last one ends the comment.
      if (depth == 0 && c == close) {
        ++pos_;
        return {};
      }
      if (c == '{') ++depth;
      // In a parenthesised comment a stray "}" can occur at depth 0, where the unsigned count
      // would wrap.
      if (c == '}' && depth > 0) --depth;
    }
    return fail_unclosed(opened_at, "the @comment");
  }

  Step expect_close(std::size_t at, char close, std::string_view after) {
    skip_spaces();
    if (at_end()) return fail_unclosed(at, "the entry");
    if (current() != close) {
      return fail(pos_, "expected \"" + std::string(1, close) + "\" after " + std::string(after));
    }
    ++pos_;
    return {};
  }

  Step parse_string_body(std::size_t at, char close) {
    skip_spaces();
    const std::string_view name = read_name();
    if (name.empty()) {
      // Separates a text that ends too early from one with a wrong character at this place.
      if (at_end()) return fail_unclosed(at, "the entry");
      return fail(pos_, "expected an abbreviation name in @string");
    }
    skip_spaces();
    if (at_end()) return fail_unclosed(at, "the entry");
    if (current() != '=') return fail(pos_, "expected \"=\" after the abbreviation name");
    ++pos_;
    auto value = parse_value(at);
    if (!value) return std::unexpected(std::move(value.error()));
    // The closing delimiter is required before the name is defined, so a malformed @string leaves
    // the table as it was.
    if (auto closed = expect_close(at, close, "the @string definition"); !closed) return closed;
    // A definition that uses an undefined abbreviation is dropped like such a
    // field, so its name stays undefined (or keeps its earlier text).
    if (*value) abbreviations_.define(name, std::move(**value));
    return {};
  }

  // The value is read only to get past it and check its form; its expansions still count against
  // the file's budget.
  Step parse_preamble_body(std::size_t at, char close) {
    auto value = parse_value(at);
    if (!value) return std::unexpected(std::move(value.error()));
    return expect_close(at, close, "the @preamble text");
  }

  // Keys may hold almost anything BibTeX allows, including ":", "/", "(" in a
  // braced entry; they end at white space, a comma or a brace.
  std::string_view read_key(char close) {
    const std::size_t start = pos_;
    while (!at_end()) {
      const char c = current();
      if (is_space(c) || c == ',' || c == '{' || c == '}' || c == close ||
          static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
        break;
      }
      ++pos_;
    }
    return text_.substr(start, pos_ - start);
  }

  Step parse_entry_body(std::size_t at, char close, std::string kind) {
    skip_spaces();
    const std::string_view key = read_key(close);
    if (key.empty()) {
      if (at_end()) return fail_unclosed(at, "the entry");
      return fail(pos_, "expected a citation key");
    }
    ParsedEntry entry{std::move(kind), std::string(key), {}};
    // Names the item read last, for the message about a missing comma.
    std::string_view after = "the citation key";
    for (;;) {
      skip_spaces();
      if (at_end()) return fail_unclosed(at, "the entry");
      if (current() == close) break;
      if (current() != ',') {
        return fail(pos_, "expected \",\" or \"" + std::string(1, close) + "\" after " +
                              std::string(after));
      }
      ++pos_;
      skip_spaces();
      if (at_end()) return fail_unclosed(at, "the entry");
      // Accepts a trailing comma, as in "{k, year = 1999,}".
      if (current() == close) break;
      const std::string_view field = read_name();
      if (field.empty()) return fail(pos_, "expected a field name");
      skip_spaces();
      if (at_end()) return fail_unclosed(at, "the entry");
      if (current() != '=') return fail(pos_, "expected \"=\" after the field name");
      ++pos_;
      auto value = parse_value(at);
      if (!value) return std::unexpected(std::move(value.error()));
      after = "a field value";
      // An undefined abbreviation costs only this field; the rest of the entry is still read.
      if (!*value) continue;
      std::string name = ascii_lower(field);
      // The first field of a name wins: "year = 1999, YEAR = 2000" keeps 1999. A field dropped
      // above left no tag, so a later one of the same name is taken.
      const bool repeated = std::ranges::any_of(
          entry.tags, [&](const ParsedTag& tag) { return tag.name == name; });
      if (!repeated) entry.tags.push_back(ParsedTag{std::move(name), std::move(**value)});
    }
    ++pos_;
    // Reached only after the closing delimiter, so a broken entry adds nothing to the result.
    entries_.push_back(std::move(entry));
    return {};
  }

  // Parts joined by "#": braced or quoted texts, numbers and abbreviations.
  ValueStep parse_value(std::size_t at) {
    ValueText value(limits_.max_value_bytes);
    bool uses_undefined = false;
    for (;;) {
      skip_spaces();
      if (at_end()) return fail_unclosed(at, "the entry");
      const std::size_t part_start = pos_;
      const char c = current();
      Step part;
      if (c == '{') {
        part = read_delimited(value, '}');
      } else if (c == '"') {
        part = read_delimited(value, '"');
      } else if (is_digit(c)) {
        while (!at_end() && is_digit(current())) ++pos_;
        // Digits are tested before names, so "12abc" yields 12 here and the caller then rejects
        // the "a" that follows.
        part = append(value, text_.substr(part_start, pos_ - part_start), part_start);
      } else if (is_name_byte(c)) {
        const std::string_view name = read_name();
        if (const std::string* expansion = abbreviations_.find(name)) {
          part = append_expansion(value, *expansion, part_start);
        } else {
          // Only noted, not returned, so that the parts after it are still read and pos_ ends
          // behind the whole value.
          uses_undefined = true;
        }
      } else {
        return fail(pos_, "expected a value: a braced or quoted text, a number or an abbreviation");
      }
      if (!part) return std::unexpected(std::move(part.error()));
      skip_spaces();
      if (at_end() || current() != '#') break;
      ++pos_;
    }
    if (uses_undefined) return std::optional<std::string>();
    return std::optional<std::string>(std::move(value).take());
  }

  // Literal and expanded pieces both enter a value through here, so the length limit covers their
  // sum. Setting limit_exceeded_ makes run give up on the file.
  Step append(ValueText& value, std::string_view piece, std::size_t offset) {
    if (value.append(piece)) return {};
    limit_exceeded_ = true;
    return fail(offset, "the value is longer than " + std::to_string(limits_.max_value_bytes) +
                            " bytes after abbreviations are expanded");
  }

  // The budget is shared by the whole file because definitions can build on each other: a 10-byte
  // text used ten times makes 100 bytes, and that one used ten times makes 1000.
  Step append_expansion(ValueText& value, std::string_view expansion, std::size_t offset) {
    if (expansion.size() > expansion_left_) {
      limit_exceeded_ = true;
      return fail(offset, "abbreviations expand to more than " +
                              std::to_string(limits_.expansion_budget_bytes) +
                              " bytes in this file");
    }
    // Cannot wrap, given the test above. The bytes stay spent even if the value is later dropped.
    expansion_left_ -= expansion.size();
    return append(value, expansion, offset);
  }

  // A braced text (close = '}') or a quoted one (close = '"'), at its opening
  // delimiter. Inner braces must balance and are kept; a quote inside braces
  // does not end a quoted text. BibTeX knows no escapes, so neither do we.
  Step read_delimited(ValueText& value, char close) {
    const std::size_t opened_at = pos_;
    const std::string_view what = close == '}' ? "the braced value" : "the quoted value";
    ++pos_;
    std::size_t depth = 0;
    for (;;) {
      // Text up to the next delimiter is appended as one piece, not byte by byte.
      const std::size_t run_start = pos_;
      while (!at_end() && current() != '{' && current() != '}' && current() != close) ++pos_;
      if (auto appended = append(value, text_.substr(run_start, pos_ - run_start), opened_at);
          !appended) {
        return appended;
      }
      if (at_end()) return fail_unclosed(opened_at, what);
      const char c = current();
      // Tested before the depth changes, so the outer delimiters are left out of the value: "{A
      // {B} c}" gives the text "A {B} c", with depth 1 only around the B.
      if (depth == 0 && c == close) {
        ++pos_;
        return {};
      }
      if (c == '{') {
        ++depth;
      } else if (c == '}') {
        // Only a quoted value gets here, since a braced one has already ended at a "}" of depth 0.
        if (depth == 0) return fail(pos_, "unbalanced \"}\" in a quoted value");
        --depth;
      }
      // Keeps an inner brace, or a quote that stands inside braces, as part of the text.
      if (auto appended = append(value, text_.substr(pos_, 1), opened_at); !appended) {
        return appended;
      }
      ++pos_;
    }
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  ExpansionLimits limits_;
  // Bytes of expansion still allowed in this text; it only goes down.
  std::size_t expansion_left_;
  AbbreviationTable abbreviations_;
  std::vector<ParsedEntry> entries_;
  bool limit_exceeded_ = false;
};

}  // namespace

std::expected<std::vector<ParsedEntry>, std::string> parse_bibtex_text(
    std::string_view text, const ExpansionLimits& limits) {
  // Each call has its own parser, so abbreviations do not carry over from one text to the next.
  return Parser(text, limits).run();
}

// Derives the limits from the length of the text, for callers that set none.
std::expected<std::vector<ParsedEntry>, std::string> parse_bibtex_text(std::string_view text) {
  return parse_bibtex_text(text, default_expansion_limits(text.size()));
}

}  // namespace lumeno::bibtex
