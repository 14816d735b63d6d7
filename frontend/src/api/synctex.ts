// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const synctexForward = (args: CommandArgs<"synctex_forward">) => call("synctex_forward", args);
export const synctexInverse = (args: CommandArgs<"synctex_inverse">) => call("synctex_inverse", args);
