/*
 * Builds the table rows that tie each file command's name to the function that runs it and to the
 * arguments it takes. Most rows point straight at a function; the lambdas are for commands that
 * need the app handle or whose result must become JSON. Argument descriptors stand in the same
 * order as the function's parameters, so the two have to be changed together.
 */
#include "commands/files/files_commands.h"

#include <functional>
#include <string>

#include "commands/files/create_directory.h"
#include "commands/files/create_file.h"
#include "commands/files/create_project.h"
#include "commands/files/delete_entry.h"
#include "commands/files/get_project_files.h"
#include "commands/files/project_path.h"
#include "commands/files/read_directory.h"
#include "commands/files/read_file.h"
#include "commands/files/rename_entry.h"
#include "commands/files/write_file.h"

namespace lumeno {

std::vector<CommandRow> files_command_rows() {
  return {
      make_command("read_file", &read_file, PathArg<std::string>{"path"}),
      make_command(
          "write_file",
          [](const std::string& path, const std::string& content, AppHandle& app) {
            // The named object lives until the lambda returns, so the hold spans the whole write;
            // a discarded temporary would be destroyed before write_file began.
            const auto held = app.saves().hold();
            return write_file(path, content);
          },
          PathArg<std::string>{"path"}, Arg<std::string>{"content"}, App{}),
      make_command("create_file", &create_file, PathArg<std::string>{"path"}),
      make_command("create_directory", &create_directory, PathArg<std::string>{"path"}),
      make_command("rename_entry", &rename_entry, PathArg<std::string>{"oldPath"},
                   PathArg<std::string>{"newPath"}),
      make_command("delete_entry", &delete_entry, PathArg<std::string>{"path"}),
      make_command(
          "read_directory",
          [](const std::string& path) -> std::expected<JsonText, std::string> {
            auto tree = read_directory(path);
            // An error passes on as its plain message; only a listed tree becomes JSON, so an
            // empty folder answers "[]".
            if (!tree) return std::unexpected(std::move(tree.error()));
            return JsonText{file_tree_json(*tree)};
          },
          PathArg<std::string>{"path"}),
      make_command("get_project_files", &get_project_files, PathArg<std::string>{"projectRoot"}),
      make_command("check_project_path", &check_project_path, PathArg<std::string>{"projectRoot"},
                   PathArg<std::string>{"path"}),
      make_command(
          "create_project",
          [](const std::string& name, const std::string& template_name, AppHandle& app) {
            // `template` is a C++ keyword, so the parameter bound to that argument needs another
            // name.
            return create_project(name, template_name, app.environment());
          },
          Arg<std::string>{"name"}, Arg<std::string>{"template"}, App{}),
  };
}

}  // namespace lumeno
