#pragma once

#include <optional>
#include <string>

#include "platform/environment.h"

namespace lumeno::auth {

// The environment variable that sets the product service's address.
inline constexpr const char* kServiceUrlVariable = "LUMENO_SERVICE_URL";
// The address used when the variable is not set.
inline constexpr const char* kDefaultServiceUrl = "https://lumeno.app";

// Where the product's web service is reached.
struct ServiceEndpoint {
  // The service's origin, without a final "/".
  std::string base_url;
  // Authorities to trust instead of the system's; only tests set it.
  std::optional<std::string> ca_file;
};

// LUMENO_SERVICE_URL when set and not empty, else the built-in address.
ServiceEndpoint service_endpoint(const platform::Environment& environment);

}  // namespace lumeno::auth
