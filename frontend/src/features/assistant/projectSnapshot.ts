import { readDirectory, readFile } from "../../api/files";
import type { FileEntry } from "../../api/types";
import { projectEntryPath } from "./projectEntryPath";

/** Project-relative path ("chapters/intro.tex") to the file's whole text. */
export type ProjectSnapshot = Record<string, string>;

const SKIPPED_FOLDERS = new Set([".lumeno", "node_modules"]);
const SOURCE_FILE = /\.(tex|bib|bst|cls|sty)$/i;

/** The project-relative paths of the source files in `tree`, depth first in the tree's order. */
export function collectSnapshotPaths(tree: readonly FileEntry[], prefix = ""): string[] {
  const paths: string[] = [];
  for (const entry of tree) {
    if (entry.is_dir) {
      if (SKIPPED_FOLDERS.has(entry.name) || !entry.children?.length) continue;
      paths.push(...collectSnapshotPaths(entry.children, `${prefix}${entry.name}/`));
    } else if (SOURCE_FILE.test(entry.name)) {
      paths.push(prefix + entry.name);
    }
  }
  return paths;
}

/**
 * Reads every source file of the project, all at once. A file that can't be
 * read is left out; a listing that fails gives null (the caller keeps the
 * snapshot it has).
 */
export async function takeProjectSnapshot(projectRoot: string): Promise<ProjectSnapshot | null> {
  let tree: FileEntry[];
  try {
    tree = await readDirectory({ path: projectRoot });
  } catch {
    return null;
  }
  const paths = collectSnapshotPaths(tree);
  const texts = await Promise.all(
    paths.map(async (path) => {
      // A source file may be a link to any file of the user's: what lies
      // outside the project is not sent.
      const joined = await projectEntryPath(projectRoot, path);
      if (joined === null) return null;
      try {
        return await readFile({ path: joined });
      } catch {
        return null;
      }
    }),
  );
  const snapshot: ProjectSnapshot = {};
  paths.forEach((path, index) => {
    const text = texts[index];
    if (text !== null && text !== undefined) snapshot[path] = text;
  });
  return snapshot;
}
