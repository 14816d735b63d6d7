import type { Channel } from "../bridge";
import { invoke } from "../bridge";
import type {
  AppConfig,
  BibEntry,
  CompileEvent,
  FileEntry,
  ForwardSearchResult,
  InstallEvent,
  InverseSearchResult,
  ProjectConfig,
  SessionUser,
  TexLiveInfo,
  TexlabDownloadEvent,
} from "./types";

type None = Record<never, never>;

/**
 * Every back-end command: its camelCase arguments and its result. A name or an
 * argument missing here is a type error at the call; a test keeps this table
 * and the back end's command table the same.
 */
export interface CommandMap {
  // settings and account
  load_app_config: { args: None; result: AppConfig };
  save_app_config: { args: { config: AppConfig }; result: null };
  load_project_config: { args: { projectRoot: string }; result: ProjectConfig };
  save_project_config: { args: { projectRoot: string; config: ProjectConfig }; result: null };
  verify_session: { args: { token: string }; result: SessionUser };
  poll_auth_token: { args: { code: string }; result: string | null };
  sign_out: { args: None; result: null };
  // TeX toolchain
  compile_latex: {
    args: {
      projectRoot: string;
      mainFile: string;
      engine: string;
      texlivePath: string | null;
      onEvent: Channel<CompileEvent>;
    };
    result: null;
  };
  stop_compilation: { args: None; result: null };
  detect_texlive: { args: None; result: TexLiveInfo };
  detect_all_texlive: { args: None; result: TexLiveInfo[] };
  install_texlive: { args: { onEvent: Channel<InstallEvent> }; result: null };
  stop_install: { args: None; result: null };
  synctex_forward: {
    args: { texFile: string; line: number; column: number; pdfPath: string; texlivePath: string | null };
    result: ForwardSearchResult;
  };
  synctex_inverse: {
    args: { page: number; x: number; y: number; pdfPath: string; texlivePath: string | null };
    result: InverseSearchResult;
  };
  read_pdf_file: { args: { path: string }; result: number[] };
  // project workspace
  read_file: { args: { path: string }; result: string };
  write_file: { args: { path: string; content: string }; result: null };
  create_file: { args: { path: string }; result: null };
  create_directory: { args: { path: string }; result: null };
  rename_entry: { args: { oldPath: string; newPath: string }; result: null };
  delete_entry: { args: { path: string }; result: null };
  read_directory: { args: { path: string }; result: FileEntry[] };
  get_project_files: { args: { projectRoot: string }; result: string[] };
  check_project_path: { args: { projectRoot: string; path: string }; result: null };
  create_project: { args: { name: string; template: string }; result: string };
  watch_directory: { args: { path: string }; result: null };
  find_bib_files: { args: { projectRoot: string }; result: string[] };
  parse_bibtex: { args: { path: string }; result: BibEntry[] };
  // language server
  lsp_start: { args: { projectRoot: string; texlabPath: string; texlivePath: string | null }; result: null };
  lsp_stop: { args: None; result: null };
  lsp_did_open: { args: { uri: string; languageId: string; version: number; text: string }; result: null };
  lsp_did_change: { args: { uri: string; version: number; text: string }; result: null };
  lsp_did_close: { args: { uri: string }; result: null };
  lsp_did_save: { args: { uri: string }; result: null };
  lsp_completion: { args: { uri: string; line: number; character: number }; result: unknown };
  lsp_hover: { args: { uri: string; line: number; character: number }; result: unknown };
  lsp_definition: { args: { uri: string; line: number; character: number }; result: unknown };
  lsp_formatting: { args: { uri: string; tabSize: number; insertSpaces: boolean }; result: unknown };
  lsp_detect_texlab: { args: None; result: string | null };
  download_texlab: { args: { onEvent: Channel<TexlabDownloadEvent> }; result: null };
}

export type CommandName = keyof CommandMap;
export type CommandArgs<K extends CommandName> = CommandMap[K]["args"];
export type CommandResult<K extends CommandName> = CommandMap[K]["result"];

/** Calls a back-end command; rejects with the command's error text (a string). */
export function call<K extends CommandName>(command: K, args: CommandArgs<K>): Promise<CommandResult<K>> {
  return invoke<CommandResult<K>>(command, args as Record<string, unknown>);
}
