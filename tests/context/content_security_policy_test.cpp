// The page's Content-Security-Policy and the service address it admits.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "context/content_security_policy.h"

namespace lumeno::context {
namespace {

TEST(ContentSecurityPolicy, AdmitsOnlyTheServiceOriginBesidesOurOwn) {
  struct Case {
    std::string service_url;
    std::string connect;
  };
  const std::vector<Case> cases = {
      {"https://lumeno.app", "connect-src 'self' https://lumeno.app;"},
      {"http://127.0.0.1:8123", "connect-src 'self' http://127.0.0.1:8123;"},
      {"https://lumeno.app/api/base", "connect-src 'self' https://lumeno.app;"},
      {"http://[::1]:9000/", "connect-src 'self' http://[::1]:9000;"},
      // A setting that would add or change directives admits nothing.
      {"https://x.app; script-src *", "connect-src 'self';"},
      {"https://x.app,https://y.app", "connect-src 'self';"},
      {"https://user@x.app", "connect-src 'self';"},
      {"ftp://x.app", "connect-src 'self';"},
      {"https://", "connect-src 'self';"},
      {"", "connect-src 'self';"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.service_url);
    const std::string policy = app_content_security_policy(c.service_url);
    EXPECT_NE(policy.find(c.connect), std::string::npos) << policy;
    // Checked for the refused settings as well: whatever the service address holds, the script and
    // object rules must still be in the policy.
    EXPECT_NE(policy.find("script-src 'self';"), std::string::npos) << policy;
    EXPECT_NE(policy.find("object-src 'none'"), std::string::npos) << policy;
  }
}

}  // namespace
}  // namespace lumeno::context
