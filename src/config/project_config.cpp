/*
 * Supplies a project's default settings and ties the record to the shared reader and writer, which
 * both work from its one field list in record_shape.
 */
#include "config/project_config.h"

#include "config/record_writer.h"

namespace lumeno::config {

ProjectConfig default_project_config() {
  return ProjectConfig{.engine = "pdflatex", .main_file = "main.tex", .auto_compile = false};
}

void to_json(RecordJson& json, const ProjectConfig& config) { write_record_fields(json, config); }

std::expected<ProjectConfig, std::string> read_record(const Json& value,
                                                      std::type_identity<ProjectConfig>) {
  return read_record_value<ProjectConfig>(value);
}

}  // namespace lumeno::config
