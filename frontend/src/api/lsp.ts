// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const lspStart = (args: CommandArgs<"lsp_start">) => call("lsp_start", args);
export const lspStop = () => call("lsp_stop", {});
export const lspDidOpen = (args: CommandArgs<"lsp_did_open">) => call("lsp_did_open", args);
export const lspDidChange = (args: CommandArgs<"lsp_did_change">) => call("lsp_did_change", args);
export const lspDidClose = (args: CommandArgs<"lsp_did_close">) => call("lsp_did_close", args);
export const lspDidSave = (args: CommandArgs<"lsp_did_save">) => call("lsp_did_save", args);
export const lspCompletion = (args: CommandArgs<"lsp_completion">) => call("lsp_completion", args);
export const lspHover = (args: CommandArgs<"lsp_hover">) => call("lsp_hover", args);
export const lspDefinition = (args: CommandArgs<"lsp_definition">) => call("lsp_definition", args);
export const lspFormatting = (args: CommandArgs<"lsp_formatting">) => call("lsp_formatting", args);
export const lspDetectTexlab = () => call("lsp_detect_texlab", {});
export const downloadTexlab = (args: CommandArgs<"download_texlab">) => call("download_texlab", args);
