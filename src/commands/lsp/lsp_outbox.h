#pragma once

#include <chrono>
#include <expected>
#include <memory>
#include <string>

#include "platform/unique_fd.h"

namespace lumeno::lsp {

struct OutboxQueue;
struct OutboxEntry;

// One reserved place in a server's input order. The frame given to send()
// is written after every frame whose place was reserved earlier and before
// every later one. A place dropped unused is skipped.
class OutboxPlace {
 public:
  OutboxPlace(std::shared_ptr<OutboxQueue> queue, std::shared_ptr<OutboxEntry> entry);
  OutboxPlace(OutboxPlace&&) noexcept;
  OutboxPlace& operator=(OutboxPlace&&) = delete;
  OutboxPlace(const OutboxPlace&) = delete;
  ~OutboxPlace();

  // Hands the frame over and waits until it is written, which the writer
  // bounds by its time limit. Fails with "Failed to write to LSP stdin: {e}".
  std::expected<void, std::string> send(std::string frame) &&;

 private:
  std::shared_ptr<OutboxQueue> queue_;
  std::shared_ptr<OutboxEntry> entry_;
};

// The ordered queue of frames to one server's standard input, and the thread
// that writes them one after another. Frames reach the server in the order
// their places were reserved, whatever order the reserving tasks then run in.
//
// Each write is bounded: a frame that the server does not take within the
// write limit fails, and so does every frame after it (the stream holds a
// partial frame from then on). The writer thread ends, and the server's input
// is closed, once the outbox is closed and the frames queued before are done.
class LspOutbox {
 public:
  // Takes the writing end of the server's input and starts the writer. Fails
  // with the system's text when the pipe cannot be made non-blocking or the
  // thread cannot be started.
  static std::expected<std::shared_ptr<LspOutbox>, std::string> open(
      platform::UniqueFd input, std::chrono::milliseconds write_limit);

  explicit LspOutbox(std::shared_ptr<OutboxQueue> queue) : queue_(std::move(queue)) {}
  LspOutbox(const LspOutbox&) = delete;
  LspOutbox& operator=(const LspOutbox&) = delete;
  // Closes the outbox.
  ~LspOutbox();

  // The next place in the order. Fails with "LSP not running" once closed.
  std::expected<OutboxPlace, std::string> reserve();

  // Refuses further places; the frames already queued are still written.
  void close();

 private:
  std::shared_ptr<OutboxQueue> queue_;
};

}  // namespace lumeno::lsp
