import type { ProjectConfig } from "../api/types";

/**
 * Turns automatic compiling on or off by the project's own setting; answers how to stop following
 * it, so a left project's late answer is not applied. The switch is off until the setting is read
 * and stays off when it cannot be: a project with broken settings must not inherit the switch of the
 * project opened before it and compile on every edit.
 */
export function followProjectAutoCompile(
  projectRoot: string,
  loadConfig: (args: { projectRoot: string }) => Promise<ProjectConfig>,
  setAutoCompile: (on: boolean) => void,
): () => void {
  let current = true;
  setAutoCompile(false);
  loadConfig({ projectRoot })
    .then((config) => current && setAutoCompile(config.auto_compile))
    .catch(() => {});
  return () => {
    current = false;
  };
}
