#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>

#include "commands/synctex/synctex_results.h"
#include "platform/environment.h"

namespace lumeno {

// How long one synctex run may take. It reads one .synctex.gz and answers in
// well under a second even for long documents; one that hangs is killed
// rather than leaving the viewer's click unanswered for ever.
inline constexpr std::chrono::seconds kSynctexTimeLimit{30};

// From a source line and column to a page and a box on it. The error is the
// user-facing message.
std::expected<ForwardSearchResult, std::string> synctex_forward(
    const std::string& tex_file, std::uint32_t line, std::uint32_t column,
    const std::string& pdf_path, const std::optional<std::string>& texlive_path,
    const platform::Environment& environment);

// From a point on a PDF page to the source file and line behind it.
std::expected<InverseSearchResult, std::string> synctex_inverse(
    std::uint32_t page, double x, double y, const std::string& pdf_path,
    const std::optional<std::string>& texlive_path, const platform::Environment& environment);

}  // namespace lumeno

namespace lumeno::synctex {

// A coordinate as synctex reads it: the shortest text that reads back as the
// same value, without an exponent, "100" rather than "100.0".
std::string coordinate_text(double value);

}  // namespace lumeno::synctex
