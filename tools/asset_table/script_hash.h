#pragma once

#include <string>
#include <string_view>

namespace lumeno::asset_tools {

// Standard base64 (RFC 4648, "+" and "/", "=" padding).
std::string base64(std::string_view bytes);

// The Content-Security-Policy source that allows a script with exactly these
// bytes: "'sha256-" + base64 of its SHA-256 + "'".
std::string script_hash_source(std::string_view script);

// True for the files the page loads as scripts: paths ending in ".js" or ".mjs".
bool is_script_path(std::string_view asset_path);

}  // namespace lumeno::asset_tools
