// One call function per back-end command of this area.
import { call, type CommandArgs } from "./commands";

export const findBibFiles = (args: CommandArgs<"find_bib_files">) => call("find_bib_files", args);
export const parseBibtex = (args: CommandArgs<"parse_bibtex">) => call("parse_bibtex", args);
