// Compresses the front end's build folder into the asset table the executable
// serves the page from: writes the compressed blob, the assembler file that
// embeds it and the C++ file that describes it. Files whose contents would
// not change are left alone.
//
//   asset_table_gen <front end build folder> <output folder>

#include <fcntl.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#include "asset_table/built_table.h"
#include "asset_table/dist_listing.h"
#include "asset_table/generated_sources.h"
#include "asset_table/output_files.h"
#include "platform/file_io.h"
#include "platform/os_error.h"
#include "platform/unique_fd.h"

namespace {

using namespace lumeno;

// Loads each listed file whole into memory and keeps the order of the listing, because build_table
// lays the blob out in the order it is given. The first file that cannot be opened or read ends
// the run, so no table is built from a partial set.
std::expected<std::vector<asset_tools::AssetInput>, std::string> read_files(
    const std::vector<asset_tools::DistFile>& files) {
  std::vector<asset_tools::AssetInput> inputs;
  inputs.reserve(files.size());
  for (const auto& file : files) {
    const platform::UniqueFd fd(::open(file.disk_path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd) return std::unexpected("Cannot open " + file.disk_path + ": " + platform::last_os_error_text());
    auto content = platform::read_to_end(fd.get());
    if (!content) {
      return std::unexpected("Cannot read " + file.disk_path + ": " + platform::os_error_text(content.error()));
    }
    // The path is copied because the listing is const, while the content is moved to avoid
    // duplicating a whole file.
    inputs.push_back({file.asset_path, std::move(*content)});
  }
  return inputs;
}

// Returns how many of the outputs were rewritten, from 0 to 3. An error on one output stops the
// loop, and those before it in the list stay as already written.
std::expected<int, std::string> write_outputs(const asset_tools::BuiltTable& built,
                                              const std::string& output_folder) {
  std::error_code error;
  std::filesystem::create_directories(output_folder, error);
  if (error) return std::unexpected("Cannot create " + output_folder + ": " + error.message());
  // Made absolute because the path goes into the assembler source, where a relative one would
  // depend on the folder the assembler is run from.
  const std::string blob_path =
      std::filesystem::absolute(std::filesystem::path(output_folder) / "embedded_assets.bin").string();
  // write_if_changed takes characters, so the bytes are copied into a string; its length is
  // explicit, so zero bytes in the blob are kept.
  const std::string blob(built.blob.begin(), built.blob.end());
  const std::vector<std::pair<std::string, std::string>> outputs = {
      {blob_path, blob},
      {output_folder + "/embedded_assets_blob.S", asset_tools::blob_asm_source(blob_path)},
      {output_folder + "/embedded_assets.cpp", asset_tools::table_cpp_source(built)},
  };
  int written = 0;
  for (const auto& [path, contents] : outputs) {
    auto changed = asset_tools::write_if_changed(path, contents);
    if (!changed) return std::unexpected(changed.error());
    written += *changed ? 1 : 0;
  }
  return written;
}

// Runs listing, reading, building and writing in that order and passes on the first error. Nothing
// is written until build_table has succeeded, so a failure before that leaves earlier outputs
// untouched.
std::expected<void, std::string> generate(const std::string& dist_folder, const std::string& output_folder) {
  const auto start = std::chrono::steady_clock::now();
  auto listed = asset_tools::list_dist_files(dist_folder);
  if (!listed) return std::unexpected(listed.error());
  auto inputs = read_files(*listed);
  if (!inputs) return std::unexpected(inputs.error());
  auto built = asset_tools::build_table(*inputs);
  if (!built) return std::unexpected(built.error());
  auto written = write_outputs(*built, output_folder);
  if (!written) return std::unexpected(written.error());
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  // The literal 3 has to match the number of outputs listed in write_outputs.
  std::printf("asset_table_gen: %zu files, %zu bytes, %zu compressed; %d of 3 outputs changed; %.2f s\n",
              built->entries.size(), built->uncompressed_size, built->blob.size(), *written, seconds);
  return {};
}

}  // namespace

// Exits with 2 for a wrong argument count, 1 when generation fails and 0 on success, even if no
// output changed.
int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: asset_table_gen <front end build folder> <output folder>\n");
    return 2;
  }
  if (auto generated = generate(argv[1], argv[2]); !generated) {
    std::fprintf(stderr, "asset_table_gen: %s\n", generated.error().c_str());
    return 1;
  }
  return 0;
}
