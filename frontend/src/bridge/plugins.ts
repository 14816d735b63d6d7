import { invoke } from "./invoke";

/** The window's label in the back end: the program has one window. */
const MAIN_WINDOW = "main";

export async function setWindowTitle(title: string): Promise<void> {
  await invoke("plugin:window|set_title", { label: MAIN_WINDOW, value: title });
}

/** Opens a link in the user's browser or mail program (http, https, mailto and tel links only). */
export async function openUrl(url: string): Promise<void> {
  await invoke("plugin:shell|open", { path: url });
}

export interface FolderDialogOptions {
  title?: string;
  defaultPath?: string;
}

/** Asks the user for a folder; resolves with its path, or null when the dialog was cancelled. */
export function openFolderDialog(options: FolderDialogOptions = {}): Promise<string | null> {
  return invoke<string | null>("plugin:dialog|open", { options: { ...options, directory: true } });
}

export async function restartApp(): Promise<void> {
  await invoke("plugin:process|restart");
}

export function getVersion(): Promise<string> {
  return invoke<string>("plugin:app|version");
}

export function getName(): Promise<string> {
  return invoke<string>("plugin:app|name");
}
