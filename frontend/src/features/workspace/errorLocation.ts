import { normalizePath } from "../../lib/paths";

/**
 * The file an engine's error line names, as a path: the engine prints it as it
 * found it, usually relative to the project folder ("./chapters/one.tex").
 */
export function resolveProjectFile(projectRoot: string, file: string): string {
  if (file.startsWith("/") || /^[A-Za-z]:[\\/]/.test(file)) return normalizePath(file);
  return normalizePath(`${projectRoot}/${file}`);
}
