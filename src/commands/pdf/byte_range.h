#pragma once

#include <cstdint>
#include <string_view>

namespace lumeno::pdf {

// What a request's Range header asks of a file of a given size. A viewer
// reads a long PDF by parts: the parts it needs for the pages in view, not
// the whole file first.
struct RangeAsked {
  enum class Kind {
    kWhole,          // no header, or one this route does not serve by parts
    kPart,           // the bytes [first, first + length)
    kUnsatisfiable,  // a part that starts past the end of the file
  };
  Kind kind = Kind::kWhole;
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

// One "bytes=" range, in any of its three forms ("a-b", "a-", "-n"), the
// last byte clamped to the file's end. Anything else (another unit, several
// ranges, a malformed value) asks for the whole file, as a server may ignore
// a Range header it does not serve.
RangeAsked range_asked(std::string_view header, std::uint64_t size);

}  // namespace lumeno::pdf
