// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const loadAppConfig = () => call("load_app_config", {});
export const saveAppConfig = (args: CommandArgs<"save_app_config">) => call("save_app_config", args);
export const loadProjectConfig = (args: CommandArgs<"load_project_config">) => call("load_project_config", args);
export const saveProjectConfig = (args: CommandArgs<"save_project_config">) => call("save_project_config", args);
