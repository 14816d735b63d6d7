import type { FileEntry } from "../../api/types";

/**
 * The file a compile starts from: the top-level "main.tex", else the first
 * top-level ".tex" file in the tree's order. Names compare exactly (Main.tex is
 * not main.tex); folders and nested files are not considered.
 */
export function chooseMainFile(tree: readonly FileEntry[]): string | null {
  const files = tree.filter((entry) => !entry.is_dir);
  const main = files.find((entry) => entry.name === "main.tex");
  if (main) return main.name;
  return files.find((entry) => entry.name.endsWith(".tex"))?.name ?? null;
}

/** The main file chosen for one folder (none when its top level holds no ".tex" file). */
export interface MainFileChoice {
  root: string;
  file: string | null;
}

/** The open folder's main file: a choice made for the folder open before it does not count. */
export function currentMainFile(choice: MainFileChoice | null, projectRoot: string | null): string | null {
  return choice !== null && choice.root === projectRoot ? choice.file : null;
}

/**
 * The choice to make now, or null to keep the current one: made once the open folder's own tree is
 * read (the tree shown before that is the previous folder's), and made again while it finds none.
 */
export function nextMainFileChoice(
  choice: MainFileChoice | null,
  projectRoot: string | null,
  treeRoot: string | null,
  tree: readonly FileEntry[],
): MainFileChoice | null {
  if (projectRoot === null || treeRoot !== projectRoot || tree.length === 0) return null;
  if (currentMainFile(choice, projectRoot) !== null) return null;
  const file = chooseMainFile(tree);
  return choice?.root === projectRoot && choice.file === file ? null : { root: projectRoot, file };
}
