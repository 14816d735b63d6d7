#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "commands/lsp/byte_reader.h"
#include "lib/json.h"

namespace lumeno::lsp {

// The largest body a frame may announce. texlab's messages are far smaller;
// a larger announcement is treated like any other unreadable frame, before
// anything is allocated for it.
inline constexpr std::size_t kMaxLspContentLength = 64 * 1024 * 1024;

// The longest header line read. A peer that writes without ever ending a line
// must not make us hold its output without bound.
inline constexpr std::size_t kMaxLspHeaderLine = 64 * 1024;

// The whole frame for one message, header and body, to be written in one
// piece: "Content-Length: N" CR LF CR LF and the message as compact JSON with
// object members in ascending byte order of their keys.
std::string frame_lsp_message(const Json& message);

// Reads one framed message. Nothing means that no further message can be read
// from this reader: the end of the input, a failed read, a header block
// without a usable Content-Length (missing, 0, not a number, above the limit),
// a body cut short or a body that is not exactly one JSON value. A body nested
// deeper than kMaxJsonNesting is skipped, with its reason given to
// `on_refused`, and reading goes on with the next frame.
using RefusedMessageHandler = std::function<void(const std::string& reason)>;
std::optional<Json> read_lsp_message(BufferedByteReader& reader,
                                     std::size_t max_content_length = kMaxLspContentLength,
                                     const RefusedMessageHandler& on_refused = {});

}  // namespace lumeno::lsp
