#include "config/project_config.h"

namespace lumeno::config {

ProjectConfig default_project_config() {
  return ProjectConfig{.engine = "pdflatex", .main_file = "main.tex", .auto_compile = false};
}

void to_json(RecordJson& json, const ProjectConfig& config) {
  json = RecordJson::object();
  json["engine"] = config.engine;
  json["main_file"] = config.main_file;
  json["auto_compile"] = config.auto_compile;
}

std::expected<ProjectConfig, std::string> read_record(const Json& value,
                                                      std::type_identity<ProjectConfig>) {
  return read_record_value<ProjectConfig>(value);
}

}  // namespace lumeno::config
