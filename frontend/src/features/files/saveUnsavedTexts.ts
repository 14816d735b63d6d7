// Writing every unsaved text of the open files, for when the workspace that holds them goes away.
import { entryAt } from "./entryAt";
import { hasUnsavedText, type OpenFilesStore } from "./openFilesStore";

/**
 * Saves each held text that differs from what its file was last known to hold, the texts of
 * closed tabs included (they would have come back on the file's next opening). Files that could
 * not be read as text are never written, nor is a closed tab's text whose file another program has
 * deleted since: the file is not made again behind the user's back. A write that fails leaves the
 * others to go on; the paths that could not be written are returned.
 */
export async function saveUnsavedTexts(openFiles: OpenFilesStore): Promise<string[]> {
  const state = openFiles.getState();
  const { tabs, fileContents, readOnlyPaths, saveFile } = state;
  const unsaved = Object.keys(fileContents).filter((path) => !readOnlyPaths.has(path) && hasUnsavedText(state, path));
  const saveUnlessGone = async (path: string) => {
    if (!tabs.some((tab) => tab.path === path) && !(await entryAt(path))) return;
    await saveFile(path);
  };
  const outcomes = await Promise.allSettled(unsaved.map(saveUnlessGone));
  return unsaved.filter((_, index) => outcomes[index].status === "rejected");
}

