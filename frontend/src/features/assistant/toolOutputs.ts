// What the client tools hand back to the model, as plain functions.
import type { FileEntry } from "../../api/types";

export interface ListedEntry {
  name: string;
  path: string;
  is_dir: boolean;
}

/** The tree as one list, each folder followed at once by its contents; paths start at `base`. */
export function flattenFileTree(tree: readonly FileEntry[], base: string): ListedEntry[] {
  const listed: ListedEntry[] = [];
  for (const entry of tree) {
    const path = base === "" ? entry.name : `${base}/${entry.name}`;
    listed.push({ name: entry.name, path, is_dir: entry.is_dir });
    if (entry.is_dir && entry.children?.length) listed.push(...flattenFileTree(entry.children, path));
  }
  return listed;
}

/** Whether a compile output line goes into the result the model reads. */
export function isReportedCompileLine(line: string): boolean {
  return line.startsWith("!") || /error|warning/i.test(line) || /^l\.\d/.test(line);
}
