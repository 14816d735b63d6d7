#pragma once

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <mutex>

namespace lumeno {

// The saves (of a file, of the settings) that have begun and not ended yet.
// The end of the program lets them finish: a save cut off leaves the file as
// it was, while whoever pressed Ctrl+S and closed the window takes it for
// saved.
class SavesUnderWay {
 public:
  // Counts one save for as long as it lives.
  class Hold {
   public:
    explicit Hold(SavesUnderWay& saves) : saves_(saves) { saves_.enter(); }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
    ~Hold() { saves_.leave(); }

   private:
    SavesUnderWay& saves_;
  };

  Hold hold() { return Hold(*this); }

  bool any();

  // Waits until no save is under way, or until `deadline`. Returns whether
  // none is.
  bool wait_until(std::chrono::steady_clock::time_point deadline);

 private:
  void enter();
  void leave();

  std::mutex mutex_;
  std::condition_variable none_left_;
  std::size_t count_ = 0;
};

}  // namespace lumeno
