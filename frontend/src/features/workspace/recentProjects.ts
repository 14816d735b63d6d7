export const RECENT_PROJECTS_LIMIT = 10;

/** The path first, then the older entries that differ from it, at most ten. */
export function addRecentProject(recent: readonly string[], path: string): string[] {
  return [path, ...recent.filter((entry) => entry !== path)].slice(0, RECENT_PROJECTS_LIMIT);
}
