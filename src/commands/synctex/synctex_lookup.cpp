#include "commands/synctex/synctex_lookup.h"

#include <array>
#include <cerrno>
#include <charconv>
#include <vector>

#include "commands/synctex/find_synctex.h"
#include "commands/synctex/source_path.h"
#include "commands/synctex/synctex_messages.h"
#include "commands/synctex/synctex_output.h"
#include "platform/os_error.h"
#include "platform/path_text.h"
#include "platform/process_output.h"
#include "platform/utf8.h"

namespace lumeno {
namespace {

// Runs synctex once and returns its standard output as valid UTF-8. The exit
// status does not matter: a result printed before a failing exit still counts.
std::expected<std::string, std::string> run_synctex(const std::optional<std::string>& texlive_path,
                                                    const platform::Environment& environment,
                                                    std::vector<std::string> arguments) {
  auto program = synctex::find_synctex(texlive_path, environment);
  if (!program) return std::unexpected(std::move(program.error()));
  // The system cuts an argument at a NUL byte, which would hand synctex some
  // other path than the one asked about.
  for (const auto& argument : arguments) {
    if (platform::holds_nul(argument))
      return std::unexpected(synctex::synctex_run_failure(platform::os_error_text(EINVAL)));
  }
  platform::ProcessSpec spec;
  spec.program = std::move(*program);
  spec.arguments = std::move(arguments);
  auto output = platform::run_to_end(spec, kSynctexTimeLimit);
  if (!output) return std::unexpected(synctex::synctex_run_failure(output.error()));
  if (output->timed_out) {
    return std::unexpected(synctex::synctex_run_failure(
        "no answer within " + std::to_string(kSynctexTimeLimit.count()) + " seconds"));
  }
  return platform::to_valid_utf8(output->stdout_bytes);
}

}  // namespace

std::expected<ForwardSearchResult, std::string> synctex_forward(
    const std::string& tex_file, std::uint32_t line, std::uint32_t column,
    const std::string& pdf_path, const std::optional<std::string>& texlive_path,
    const platform::Environment& environment) {
  auto output = run_synctex(
      texlive_path, environment,
      {"view", "-i", std::to_string(line) + ":" + std::to_string(column) + ":" + tex_file, "-o",
       pdf_path});
  if (!output) return std::unexpected(std::move(output.error()));
  return synctex::parse_forward_output(*output);
}

std::expected<InverseSearchResult, std::string> synctex_inverse(
    std::uint32_t page, double x, double y, const std::string& pdf_path,
    const std::optional<std::string>& texlive_path, const platform::Environment& environment) {
  auto output = run_synctex(texlive_path, environment,
                            {"edit", "-o",
                             std::to_string(page) + ":" + synctex::coordinate_text(x) + ":" +
                                 synctex::coordinate_text(y) + ":" + pdf_path});
  if (!output) return std::unexpected(std::move(output.error()));
  auto result = synctex::parse_inverse_output(*output);
  if (result) result->file = synctex::source_as_given(result->file, pdf_path);
  return result;
}

}  // namespace lumeno

namespace lumeno::synctex {

std::string coordinate_text(double value) {
  // The longest fixed form of a double (about 1e308) has 309 digits before the point.
  std::array<char, 400> buffer{};
  const auto written =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, std::chars_format::fixed);
  return std::string(buffer.data(), written.ptr);
}

}  // namespace lumeno::synctex
