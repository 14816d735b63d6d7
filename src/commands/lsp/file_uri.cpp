#include "commands/lsp/file_uri.h"

namespace lumeno::lsp {

std::string path_to_file_uri(std::string_view path) {
  std::string normalized(path);
  for (char& c : normalized) {
    if (c == '\\') c = '/';
  }
  if (normalized.size() >= 2 && normalized[0] >= 'A' && normalized[0] <= 'Z' &&
      normalized[1] == ':') {
    normalized[0] = static_cast<char>(normalized[0] - 'A' + 'a');
  }
  // "%" first, so the escapes made here are not escaped again.
  std::string escaped;
  escaped.reserve(normalized.size());
  for (const char c : normalized) {
    switch (c) {
      case '%': escaped += "%25"; break;
      case ' ': escaped += "%20"; break;
      case '#': escaped += "%23"; break;
      case '?': escaped += "%3F"; break;
      default: escaped += c;
    }
  }
  return (escaped.starts_with('/') ? "file://" : "file:///") + escaped;
}

}  // namespace lumeno::lsp
