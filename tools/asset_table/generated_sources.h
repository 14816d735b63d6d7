#pragma once

#include <string>
#include <string_view>

#include "asset_table/built_table.h"

namespace lumeno::asset_tools {

// The assembler symbol of the blob's first byte.
constexpr std::string_view kBlobSymbol = "lumeno_embedded_assets_blob";

// C++ that defines `lumeno::assets::embedded_asset_table()` as constant data
// over the blob.
std::string table_cpp_source(const BuiltTable& built);

// Assembler that puts the blob file into read-only data under kBlobSymbol.
std::string blob_asm_source(std::string_view blob_path);

// `text` as a C++ string literal: printable ASCII as it is, everything else
// as octal escapes (which, unlike \x, stop after three digits).
std::string cpp_string_literal(std::string_view text);

}  // namespace lumeno::asset_tools
