// Path texts as the front end keys them: one spelling per file, whichever form
// named it (a tree entry in native form, a "/"-joined path, a path that SyncTeX
// or the language server gave back).

const DRIVE_LETTER = /^[A-Z]:/;

/**
 * The one key of a file: "\" becomes "/", runs of "/" and "/./" steps collapse
 * (SyncTeX answers ".../proj/./main.tex"), and an upper-case drive letter is
 * lower-cased. ".." is left alone: resolving it needs the file system.
 */
export function normalizePath(path: string): string {
  const collapsed = path
    .replace(/\\/g, "/")
    .replace(/\/+/g, "/")
    .replace(/\/(?:\.\/)+/g, "/")
    .replace(/(.)\/\.$/, "$1");
  return DRIVE_LETTER.test(collapsed) ? collapsed[0].toLowerCase() + collapsed.slice(1) : collapsed;
}

function lastSeparator(path: string): number {
  return Math.max(path.lastIndexOf("/"), path.lastIndexOf("\\"));
}

/** The text after the last "/" or "\" (the whole text when there is none). */
export function lastPathComponent(path: string): string {
  return path.slice(lastSeparator(path) + 1);
}

/** The text before the last "/" or "\", whichever comes later ("" when there is none). */
export function parentPath(path: string): string {
  const separator = lastSeparator(path);
  return separator < 0 ? "" : path.slice(0, separator);
}
