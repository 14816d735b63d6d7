import type { CommandArgs, CommandName } from "./commands";

/**
 * The argument keys of every command in the order the back end reads them.
 * Kept as data so a test can hold it against the back end's command table;
 * the types below make it list exactly the keys of each command's `args`.
 */
export const COMMAND_ARGUMENTS = {
  load_app_config: [],
  save_app_config: ["config"],
  load_project_config: ["projectRoot"],
  save_project_config: ["projectRoot", "config"],
  verify_session: ["token"],
  poll_auth_token: ["code"],
  sign_out: [],
  compile_latex: ["projectRoot", "mainFile", "engine", "texlivePath", "onEvent"],
  stop_compilation: [],
  detect_texlive: [],
  detect_all_texlive: [],
  install_texlive: ["onEvent"],
  stop_install: [],
  synctex_forward: ["texFile", "line", "column", "pdfPath", "texlivePath"],
  synctex_inverse: ["page", "x", "y", "pdfPath", "texlivePath"],
  read_pdf_file: ["path"],
  read_file: ["path"],
  write_file: ["path", "content"],
  create_file: ["path"],
  create_directory: ["path"],
  rename_entry: ["oldPath", "newPath"],
  delete_entry: ["path"],
  read_directory: ["path"],
  get_project_files: ["projectRoot"],
  check_project_path: ["projectRoot", "path"],
  create_project: ["name", "template"],
  watch_directory: ["path"],
  find_bib_files: ["projectRoot"],
  parse_bibtex: ["path"],
  lsp_start: ["projectRoot", "texlabPath", "texlivePath"],
  lsp_stop: [],
  lsp_did_open: ["uri", "languageId", "version", "text"],
  lsp_did_change: ["uri", "version", "text"],
  lsp_did_close: ["uri"],
  lsp_did_save: ["uri"],
  lsp_completion: ["uri", "line", "character"],
  lsp_hover: ["uri", "line", "character"],
  lsp_definition: ["uri", "line", "character"],
  lsp_formatting: ["uri", "tabSize", "insertSpaces"],
  lsp_detect_texlab: [],
  download_texlab: ["onEvent"],
} as const satisfies { [K in CommandName]: readonly (keyof CommandArgs<K>)[] };

// Every key of a command's `args` must be listed above (the listed ones are
// checked by `satisfies`).
type Unlisted = {
  [K in CommandName]: Exclude<keyof CommandArgs<K>, (typeof COMMAND_ARGUMENTS)[K][number]>;
}[CommandName];
const everyKeyListed: [Unlisted] extends [never] ? true : Unlisted = true;
void everyKeyListed;
