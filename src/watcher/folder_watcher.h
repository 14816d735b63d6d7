#pragma once

namespace lumeno::watcher {

// One running folder watcher. Destroying it stops it for good: it emits
// nothing afterwards.
class FolderWatcher {
 public:
  virtual ~FolderWatcher() = default;
};

}  // namespace lumeno::watcher
