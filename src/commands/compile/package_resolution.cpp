#include "commands/compile/package_resolution.h"

#include "commands/compile/package_names.h"
#include "commands/compile/tlmgr_search_output.h"
#include "platform/process_output.h"
#include "platform/utf8.h"

namespace lumeno::compile {

std::optional<std::string> resolve_package_for_file(const PackageManagerSetup& setup,
                                                    const std::string& file) {
  if (!setup.unusable.empty()) return std::nullopt;
  // The leading "/" anchors the search at a path component, and keeps a name
  // from the log from being taken for an option.
  const auto spec = tlmgr_spec(setup, {"search", "--global", "--file", "/" + file,
                                       "--repository=" + setup.repository});
  const auto output = platform::run_to_end(spec, kTlmgrSearchLimit);
  if (!output || output->timed_out) return std::nullopt;
  return package_from_search_output(platform::to_valid_utf8(output->stdout_bytes), file);
}

std::optional<std::string> resolve_package_task(const PackageManagerSetup& setup,
                                                const std::string& file) {
  auto package = resolve_package_for_file(setup, file);
  if (!package) package = file_stem(file);
  if (!package || !is_package_name(*package)) return std::nullopt;
  return package;
}

}  // namespace lumeno::compile
