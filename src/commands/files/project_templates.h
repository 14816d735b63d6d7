#pragma once

#include <optional>
#include <string_view>

namespace lumeno::files {

// The main.tex of a new project for the template identifier "article",
// "report", "presentation" or "letter" (matched exactly); nothing for any
// other identifier.
std::optional<std::string_view> project_template_text(std::string_view template_name);

// The settings file of a new project: the default project settings, written
// as the settings code itself writes them, plus a final line feed.
inline constexpr std::string_view kDefaultProjectConfigText =
    "{\n"
    "  \"engine\": \"pdflatex\",\n"
    "  \"main_file\": \"main.tex\",\n"
    "  \"auto_compile\": false\n"
    "}\n";

}  // namespace lumeno::files
