// Loads or saves the application settings in a process of its own, so a test
// can give it a session bus without a secret store.
//
// Usage: app_config_probe CONFIG_FILE SECRET_ID save-token|save-plain|load|sign-out
// Prints "ok", "ok theme=<theme> token=<token or none>" or "error <message>".

#include <unistd.h>

#include <cstdio>
#include <string>

#include "config/app_config_file.h"
#include "platform/secret_store.h"

namespace {

[[noreturn]] void finish(const std::string& line) {
  std::fputs((line + "\n").c_str(), stdout);
  std::fflush(stdout);
  ::_exit(0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fputs("usage: app_config_probe CONFIG_FILE SECRET_ID save-token|save-plain|load|sign-out\n",
               stderr);
    return 2;
  }
  const std::string path = argv[1];
  const lumeno::platform::SecretStore secrets(argv[2]);
  const std::string action = argv[3];
  lumeno::config::AppConfig config;
  if (action == "load") {
    auto loaded = lumeno::config::read_app_config_file(path, secrets);
    if (!loaded) finish("error " + loaded.error());
    finish("ok theme=" + loaded->theme + " token=" + loaded->auth_token.value_or("none"));
  }
  if (action == "save-token" || action == "save-plain") {
    config.theme = action;
    if (action == "save-token") config.auth_token = "probe-secret-token";
    auto saved = lumeno::config::write_app_config_file(config, path, secrets);
    finish(saved ? "ok" : "error " + saved.error());
  }
  if (action == "sign-out") {
    auto signed_out = lumeno::config::forget_account(path, secrets);
    finish(signed_out ? "ok" : "error " + signed_out.error());
  }
  std::fputs("unknown action\n", stderr);
  return 2;
}
