// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const detectTexlive = () => call("detect_texlive", {});
export const detectAllTexlive = () => call("detect_all_texlive", {});
export const installTexlive = (args: CommandArgs<"install_texlive">) => call("install_texlive", args);
export const stopInstall = () => call("stop_install", {});
