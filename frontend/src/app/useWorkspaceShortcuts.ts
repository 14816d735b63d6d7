import { useEffect, useRef } from "react";
import { workspaceShortcut, type WorkspaceShortcut } from "../features/workspace";

/**
 * The workspace's keyboard shortcuts, in the capture phase: the code editor
 * has bindings of its own on some of these keys (Ctrl+Enter inserts a line,
 * Ctrl+Shift+K deletes one) and would otherwise take them first.
 */
export function useWorkspaceShortcuts(actions: Record<WorkspaceShortcut, () => void>): void {
  const latest = useRef(actions);
  latest.current = actions;
  useEffect(() => {
    const onKeyDown = (event: KeyboardEvent) => {
      const shortcut = workspaceShortcut(event);
      if (shortcut === null) return;
      event.preventDefault();
      event.stopPropagation();
      latest.current[shortcut]();
    };
    window.addEventListener("keydown", onKeyDown, true);
    return () => window.removeEventListener("keydown", onKeyDown, true);
  }, []);
}
