#pragma once

#include <string>
#include <string_view>

namespace lumeno::assets {

// Replaces each "%" followed by two hexadecimal digits with the byte they
// name; a "%" without them stays as it is. Then makes the result valid UTF-8
// (each ill-formed sequence becomes U+FFFD).
std::string percent_decode(std::string_view text);

// The table key of a path: "/" followed by its components joined with "/".
// Both "/" and "\" separate components; empty and "." components are dropped.
// ".." is kept as a component: no file's key holds one, so it finds nothing.
std::string asset_key(std::string_view path);

// The path a request names, before the table's fallbacks: the URL path without
// one trailing "/", percent-decoded, with one leading "/" removed; an empty
// path names "index.html".
std::string requested_path(std::string_view url_path);

}  // namespace lumeno::assets
