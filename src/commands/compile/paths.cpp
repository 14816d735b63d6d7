/*
 * Turns file names into command-line arguments that tools and the TeX engine read as files.
 */
#include "commands/compile/paths.h"

namespace lumeno::compile {

namespace {

bool needs_dot_slash(std::string_view file) {
  return file.starts_with('-') || file.starts_with('&');
}

}  // namespace

std::string file_argument(std::string_view file) {
  if (needs_dot_slash(file)) return "./" + std::string(file);
  return std::string(file);
}

std::string engine_file_argument(std::string_view file) {
  std::string argument = needs_dot_slash(file) || file.starts_with('\\') ? "./" : "";
  // A name \a.tex becomes ./\string\a.tex, and -a\b.tex becomes ./-a\string\b.tex.
  for (const char c : file) {
    if (c == '\\') {
      argument += "\\string\\";
    } else {
      argument += c;
    }
  }
  return argument;
}

}  // namespace lumeno::compile
