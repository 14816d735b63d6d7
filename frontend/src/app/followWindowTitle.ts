import type { StoreApi } from "zustand/vanilla";
import type { OpenFilesState } from "../features/files";
import { windowTitle } from "../features/workspace";

/**
 * Keeps the window's title on the project and the active tab; answers how to stop. It follows the
 * store rather than the workspace's render, so that opening a tab does not redraw the workspace.
 * Only a change of the title is passed on: the texts typed change the store on every key.
 */
export function followWindowTitle(
  openFiles: StoreApi<Pick<OpenFilesState, "activeTab">>,
  projectName: string | null,
  setTitle: (title: string) => void,
): () => void {
  let shown: string | null = null;
  const show = () => {
    const title = windowTitle(projectName, openFiles.getState().activeTab);
    if (title === shown) return;
    shown = title;
    setTitle(title);
  };
  show();
  return openFiles.subscribe(show);
}
