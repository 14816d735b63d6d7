export type WorkspaceShortcut = "save" | "compile" | "toggle-output" | "toggle-assistant";

export interface KeyPress {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey: boolean;
}

/**
 * The workspace's shortcut for a key press, or null. Ctrl and Cmd count alike;
 * the key compares by the character it produces, letter case included. Ctrl+J
 * toggles the output only without Alt: Ctrl+Alt+J is the editor's forward search.
 * Likewise Ctrl+Enter compiles only without Alt: Ctrl+Alt+Enter is the find
 * widget's "Replace All", which the compile would otherwise take.
 */
export function workspaceShortcut(press: KeyPress): WorkspaceShortcut | null {
  if (!press.ctrlKey && !press.metaKey) return null;
  switch (press.key) {
    case "s":
      return "save";
    case "Enter":
      return press.altKey ? null : "compile";
    case "j":
      return press.altKey ? null : "toggle-output";
    case "K":
      return press.shiftKey ? "toggle-assistant" : null;
    default:
      return null;
  }
}
