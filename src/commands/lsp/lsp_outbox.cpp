/*
 * Passes frames from sending threads to one detached writer thread through a deque guarded by a
 * mutex. reserve() appends an empty entry, which fixes its turn; send() fills that entry, wakes
 * the writer and blocks on the entry's promise until the outcome is set. The writer takes entries
 * strictly from the front, so a place that is neither sent nor destroyed stalls everything behind
 * it. close() only sets a flag, and the writer drains the queue before it returns.
 */
#include "commands/lsp/lsp_outbox.h"

#include <condition_variable>
#include <deque>
#include <future>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>
#include <utility>

#include "platform/pipe_io.h"

namespace lumeno::lsp {

using WriteOutcome = std::expected<void, std::string>;

// The frame is set under the queue's mutex, but the writer reads it without the lock after popping
// the entry, since send() does not touch it again.
struct OutboxEntry {
  std::optional<std::string> frame;  // set by the place's send()
  bool abandoned = false;            // the place was dropped unused
  std::promise<WriteOutcome> written;
};

struct OutboxQueue {
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::shared_ptr<OutboxEntry>> entries;
  bool closed = false;
};

namespace {

constexpr std::string_view kWriteFailed = "Failed to write to LSP stdin: ";

std::string failure_text(const platform::TimedWriteFailure& failure) {
  if (failure.timed_out) return std::string(kWriteFailed) + "the server stopped reading its input";
  return std::string(kWriteFailed) + failure.message;
}

// The next entry whose turn has come, or null once the queue is closed and
// empty. An entry that is reserved but not yet filled holds up those behind it.
std::shared_ptr<OutboxEntry> next_entry(OutboxQueue& queue) {
  std::unique_lock lock(queue.mutex);
  for (;;) {
    // Closing ends the wait only when the queue is empty. With A reserved and B already filled,
    // the writer sleeps on A, even after close(), until A is sent or dropped.
    queue.changed.wait(lock, [&] {
      if (queue.entries.empty()) return queue.closed;
      const auto& front = queue.entries.front();
      return front->frame.has_value() || front->abandoned;
    });
    if (queue.entries.empty()) return nullptr;
    auto entry = std::move(queue.entries.front());
    queue.entries.pop_front();
    if (!entry->abandoned) return entry;
  }
}

void write_frames(const std::shared_ptr<OutboxQueue>& queue, platform::UniqueFd input,
                  std::chrono::milliseconds write_limit) {
  // Once a write failed, the stream may hold part of a frame: nothing after it
  // can be understood by the server, so every later frame fails the same way.
  std::optional<std::string> broken;
  while (auto entry = next_entry(*queue)) {
    if (!broken) {
      // Counted from the frame's turn, so time spent queued behind slow frames does not use up its
      // limit.
      const auto deadline = std::chrono::steady_clock::now() + write_limit;
      auto written = platform::write_all_before(input, *entry->frame, deadline);
      if (!written) broken = failure_text(written.error());
    }
    if (broken) {
      entry->written.set_value(std::unexpected(*broken));
    } else {
      entry->written.set_value({});
    }
  }
}

}  // namespace

OutboxPlace::OutboxPlace(std::shared_ptr<OutboxQueue> queue, std::shared_ptr<OutboxEntry> entry)
    : queue_(std::move(queue)), entry_(std::move(entry)) {}

// Moving leaves the source's entry_ null, so its destructor returns early instead of marking the
// entry as abandoned.
OutboxPlace::OutboxPlace(OutboxPlace&& other) noexcept
    : queue_(std::move(other.queue_)), entry_(std::move(other.entry_)) {}

OutboxPlace::~OutboxPlace() {
  if (!entry_) return;
  {
    std::lock_guard lock(queue_->mutex);
    entry_->abandoned = true;
  }
  queue_->changed.notify_all();
}

std::expected<void, std::string> OutboxPlace::send(std::string frame) && {
  auto written = entry_->written.get_future();
  {
    std::lock_guard lock(queue_->mutex);
    entry_->frame = std::move(frame);
  }
  queue_->changed.notify_all();
  // With entry_ null, the destructor will not mark a sent entry as abandoned; the future taken
  // above still reaches the result.
  entry_.reset();
  queue_.reset();
  return written.get();
}

std::expected<std::shared_ptr<LspOutbox>, std::string> LspOutbox::open(
    platform::UniqueFd input, std::chrono::milliseconds write_limit) {
  if (auto made = platform::set_nonblocking(input); !made) {
    return std::unexpected(std::move(made.error()));
  }
  auto queue = std::make_shared<OutboxQueue>();
  try {
    std::thread(write_frames, queue, std::move(input), write_limit).detach();
  } catch (const std::system_error& error) {
    return std::unexpected(std::string(error.what()));
  }
  return std::make_shared<LspOutbox>(std::move(queue));
}

LspOutbox::~LspOutbox() { close(); }

std::expected<OutboxPlace, std::string> LspOutbox::reserve() {
  std::lock_guard lock(queue_->mutex);
  // Checked under the same lock as the push, so no entry can join a queue that the writer has
  // already found closed and empty.
  if (queue_->closed) return std::unexpected(std::string("LSP not running"));
  auto entry = std::make_shared<OutboxEntry>();
  queue_->entries.push_back(entry);
  return OutboxPlace(queue_, std::move(entry));
}

void LspOutbox::close() {
  {
    std::lock_guard lock(queue_->mutex);
    queue_->closed = true;
  }
  queue_->changed.notify_all();
}

}  // namespace lumeno::lsp
