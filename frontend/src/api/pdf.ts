// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const readPdfFile = (args: CommandArgs<"read_pdf_file">) => call("read_pdf_file", args);
