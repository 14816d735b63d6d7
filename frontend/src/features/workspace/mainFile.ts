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
