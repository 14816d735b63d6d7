#pragma once

#include <functional>
#include <string>

#include "platform/unique_fd.h"

namespace lumeno::platform {

// Reads the stream to its end and hands over each line the moment it is
// complete: a line feed ends a line, a carriage return right before it is
// dropped, and text after the last line feed is a last line. Bytes that are not
// valid UTF-8 become U+FFFD and reading goes on: a reader that stopped would
// leave the writer to die of SIGPIPE. Returns when the stream ends or fails.
// Reads 8 KiB at a time; a longer line is gathered across reads.
void read_lines(const UniqueFd& stream, const std::function<void(std::string line)>& on_line);

}  // namespace lumeno::platform
