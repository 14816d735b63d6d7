// The page's side of the bridge to the back end. Loading it installs the
// callback table the back end delivers channel messages through.
import "./ipc";

export { Channel } from "./channel";
export { listen, unlisten } from "./events";
export type { EventHandler, EventMessage, UnlistenFn } from "./events";
export { CHANNEL_HANDLE_PREFIX, invoke } from "./invoke";
export { getName, getVersion, openFolderDialog, openUrl, restartApp, setWindowTitle } from "./plugins";
export type { FolderDialogOptions } from "./plugins";
export type { LumenoIpc } from "./types";
