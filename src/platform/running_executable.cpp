/*
 * Asks the kernel about the running process and the machine, afresh on each call.
 */
#include "platform/running_executable.h"

#include <sys/utsname.h>
#include <unistd.h>

#include <system_error>

#include "platform/os_error.h"

namespace lumeno::platform {

std::expected<std::filesystem::path, std::string> running_executable() {
  std::error_code error;
  // With `error` passed, a failed read is reported there instead of thrown.
  auto path = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::unexpected(os_error_text(error.value()));
  return path;
}

int running_process_id() { return static_cast<int>(::getpid()); }

std::string machine_name() {
  struct utsname machine {};
  if (::uname(&machine) != 0) return {};
  // Copies the text out of the local struct before it goes.
  return machine.machine;
}

}  // namespace lumeno::platform
