// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const readFile = (args: CommandArgs<"read_file">) => call("read_file", args);
export const writeFile = (args: CommandArgs<"write_file">) => call("write_file", args);
export const createFile = (args: CommandArgs<"create_file">) => call("create_file", args);
export const createDirectory = (args: CommandArgs<"create_directory">) => call("create_directory", args);
export const renameEntry = (args: CommandArgs<"rename_entry">) => call("rename_entry", args);
export const deleteEntry = (args: CommandArgs<"delete_entry">) => call("delete_entry", args);
export const readDirectory = (args: CommandArgs<"read_directory">) => call("read_directory", args);
export const getProjectFiles = (args: CommandArgs<"get_project_files">) => call("get_project_files", args);
export const checkProjectPath = (args: CommandArgs<"check_project_path">) => call("check_project_path", args);
export const createProject = (args: CommandArgs<"create_project">) => call("create_project", args);
