// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const compileLatex = (args: CommandArgs<"compile_latex">) => call("compile_latex", args);
export const stopCompilation = () => call("stop_compilation", {});
