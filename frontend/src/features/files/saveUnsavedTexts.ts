// Writing every unsaved text of the open files, for when the workspace that holds them goes away.
import type { OpenFilesStore } from "./openFilesStore";

/**
 * Saves each held text that differs from what its file was last known to hold, the texts of
 * closed tabs included (they would have come back on the file's next opening). Files that could
 * not be read as text are never written. A write that fails leaves the others to go on; the paths
 * that could not be written are returned.
 */
export async function saveUnsavedTexts(openFiles: OpenFilesStore): Promise<string[]> {
  const { fileContents, savedContents, readOnlyPaths, saveFile } = openFiles.getState();
  const unsaved = Object.keys(fileContents).filter(
    (path) => !readOnlyPaths.has(path) && fileContents[path] !== savedContents[path],
  );
  const outcomes = await Promise.allSettled(unsaved.map((path) => saveFile(path)));
  return unsaved.filter((_, index) => outcomes[index].status === "rejected");
}
