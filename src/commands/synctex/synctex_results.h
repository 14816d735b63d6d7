#pragma once

#include <cstdint>
#include <string>

#include "lib/json.h"

namespace lumeno {

// Where a source position lies in the PDF, in the units synctex prints.
struct ForwardSearchResult {
  std::uint32_t page = 1;
  double x = 0;
  double y = 0;
  double h = 0;
  double v = 0;
  double width = 0;
  double height = 0;
};

// The source position behind a point of the PDF. `file` is the path exactly as
// synctex printed it, dot segments included.
struct InverseSearchResult {
  std::string file;
  std::uint32_t line = 1;
  std::uint32_t column = 0;
};

void to_json(RecordJson& json, const ForwardSearchResult& result);
void to_json(RecordJson& json, const InverseSearchResult& result);

}  // namespace lumeno
