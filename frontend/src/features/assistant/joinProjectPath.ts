// Paths in the assistant's tool calls come from the model, so they are outside
// input: each one is joined to the project root only when it stays inside it.

export interface JoinOptions {
  /** Refuse the empty path and the project root itself (for writes and deletes). */
  requireEntry?: boolean;
}

function isAbsoluteForm(path: string): boolean {
  return path.startsWith("/") || /^[A-Za-z]:/.test(path);
}

/**
 * The project-relative `path` as a path inside `projectRoot`, with "/" between
 * names and its "." and ".." segments resolved; null when it is absolute (a
 * leading slash, a drive or a UNC form) or leads out of the project. Segments
 * are compared whole, so "../project-old/x" from "project" is outside.
 */
export function joinProjectPath(projectRoot: string, path: string, options: JoinOptions = {}): string | null {
  const relative = path.replaceAll("\\", "/");
  if (isAbsoluteForm(relative)) return null;
  const inside: string[] = [];
  for (const segment of relative.split("/")) {
    if (segment === "" || segment === ".") continue;
    if (segment === "..") {
      if (inside.length === 0) return null;
      inside.pop();
      continue;
    }
    inside.push(segment);
  }
  if (options.requireEntry && inside.length === 0) return null;
  const root = projectRoot.replaceAll("\\", "/").replace(/\/+$/, "");
  return inside.length === 0 ? root : `${root}/${inside.join("/")}`;
}
