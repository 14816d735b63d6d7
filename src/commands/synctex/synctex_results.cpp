/*
 * Writes the two lookup results as JSON objects whose keys equal the struct's field names;
 * renaming a key changes what the receiving side has to read.
 */
#include "commands/synctex/synctex_results.h"

namespace lumeno {

void to_json(RecordJson& json, const ForwardSearchResult& result) {
  json = RecordJson{{"page", result.page},    {"x", result.x}, {"y", result.y},
                    {"h", result.h},          {"v", result.v}, {"width", result.width},
                    {"height", result.height}};
}

void to_json(RecordJson& json, const InverseSearchResult& result) {
  json = RecordJson{{"file", result.file}, {"line", result.line}, {"column", result.column}};
}

}  // namespace lumeno
