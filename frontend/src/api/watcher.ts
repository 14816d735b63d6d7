// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const watchDirectory = (args: CommandArgs<"watch_directory">) => call("watch_directory", args);
