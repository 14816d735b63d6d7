// libFuzzer target for the BibTeX parser: any bytes must give entries or an
// error with a position, never a crash, a hang or an expansion past its caps.
// Built and run by scripts/fuzz-bibtex.sh, not by the default build.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "commands/bibtex/bib_entry.h"
#include "commands/bibtex/bibtex_parser.h"
#include "platform/utf8.h"

namespace {

// Small caps so that abbreviation bombs reach them within a run's time.
constexpr lumeno::bibtex::ExpansionLimits kLimits{.max_value_bytes = 4096,
                                                  .expansion_budget_bytes = 1 << 16};

void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  // parse_bibtex hands the parser valid UTF-8 only, but the parser must stay
  // memory-safe on any bytes.
  const bool valid_input = lumeno::platform::is_valid_utf8(text);
  auto parsed = lumeno::bibtex::parse_bibtex_text(text, kLimits);
  if (!parsed) {
    require(parsed.error().starts_with("line "));
    if (valid_input) require(lumeno::platform::is_valid_utf8(parsed.error()));
    return 0;
  }
  for (const auto& entry : *parsed) {
    require(!entry.key.empty());
    require(!entry.type.empty());
    for (const auto& tag : entry.tags) {
      require(tag.value.size() <= kLimits.max_value_bytes);
      require(!tag.value.starts_with(' ') && !tag.value.ends_with(' '));
    }
  }
  if (valid_input) {
    // The answer the front end would get: throws on text that is not UTF-8.
    const auto json = lumeno::RecordJson(lumeno::to_bib_entries(std::move(*parsed))).dump();
    require(!json.empty());
  }
  return 0;
}
