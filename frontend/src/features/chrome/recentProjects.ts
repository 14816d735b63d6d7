// The welcome screen's list of recent projects.

export const RECENT_SHOWN = 3;

/** The newest few, as the welcome screen lists them. */
export function recentShown(recentProjects: string[]): string[] {
  return recentProjects.slice(0, RECENT_SHOWN);
}

/** A project's folder name: the last component of its path in either separator style. */
export function projectFolderName(path: string): string {
  return path.split(/[/\\]/).at(-1) || path;
}
