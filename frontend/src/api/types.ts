// Records exchanged with the back end, as the back end writes them
// (snake_case keys, declared key order).

/** One node of a folder tree; `children` is null for everything but folders. */
export interface FileEntry {
  name: string;
  path: string;
  is_dir: boolean;
  children: FileEntry[] | null;
}

export interface BibEntry {
  key: string;
  entry_type: string;
  title: string;
  author: string;
  year: string;
}

export interface AppConfig {
  texlive_path: string | null;
  theme: string;
  recent_projects: string[];
  auth_token: string | null;
  user_name: string | null;
  user_email: string | null;
  user_image: string | null;
  preferred_model: string | null;
}

export interface ProjectConfig {
  engine: string;
  main_file: string;
  auto_compile: boolean;
}

export interface SessionUser {
  name: string | null;
  email: string | null;
  image: string | null;
}

export interface TexLiveInfo {
  found: boolean;
  path: string | null;
  engines: string[];
  version: string | null;
}

export interface ForwardSearchResult {
  page: number;
  x: number;
  y: number;
  h: number;
  v: number;
  width: number;
  height: number;
}

export interface InverseSearchResult {
  file: string;
  line: number;
  column: number;
}

export type PackageInstallStatus = "resolving" | "installing" | "installed" | "failed" | "retrying";

/** Progress of one compile run, on the run's channel; exactly one Finished or Error ends it. */
export type CompileEvent =
  | { type: "StdoutLine"; line: string }
  | { type: "StderrLine"; line: string }
  | {
      type: "PackageInstall";
      status: PackageInstallStatus;
      file: string | null;
      package: string | null;
      message: string;
    }
  | { type: "Finished"; success: boolean; pdf_path: string | null }
  | { type: "Error"; message: string };

/** Progress of a TeX Live installation. */
export type InstallEvent =
  | { type: "Progress"; message: string }
  | { type: "Finished"; success: boolean; texlive_path: string | null }
  | { type: "Error"; message: string };

/** Progress of a texlab download. */
export type TexlabDownloadEvent =
  | { type: "Progress"; message: string }
  | { type: "Finished"; path: string }
  | { type: "Error"; message: string };

/** Payload of the "file-changed" event: the changed paths of one debounced batch. */
export interface FileChangedPayload {
  paths: string[];
}

/** Payload of the "lsp:diagnostics" event: the server's publishDiagnostics params. */
export interface LspDiagnosticsPayload {
  uri: string;
  diagnostics: LspDiagnostic[];
  version?: number;
}

export interface LspPosition {
  line: number;
  character: number;
}

export interface LspRange {
  start: LspPosition;
  end: LspPosition;
}

export interface LspDiagnostic {
  range: LspRange;
  severity?: number;
  code?: number | string;
  source?: string;
  message: string;
}
