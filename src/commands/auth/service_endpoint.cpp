#include "commands/auth/service_endpoint.h"

namespace lumeno::auth {

ServiceEndpoint service_endpoint(const platform::Environment& environment) {
  std::string base = environment.get(kServiceUrlVariable).value_or("");
  if (base.empty()) base = kDefaultServiceUrl;
  // The endpoints' paths begin with "/": an address given with a final "/"
  // must not double it.
  while (base.ends_with('/')) base.pop_back();
  return ServiceEndpoint{base, std::nullopt};
}

}  // namespace lumeno::auth
