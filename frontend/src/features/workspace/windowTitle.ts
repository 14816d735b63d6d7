import { lastPathComponent } from "../../lib/paths";

const DASH = " \u2014 ";

/** "Lumeno", "Lumeno — project" or "Lumeno — project — file.tex". */
export function windowTitle(projectName: string | null, activeTab: string | null): string {
  if (projectName === null) return "Lumeno";
  const title = `Lumeno${DASH}${projectName}`;
  return activeTab === null ? title : `${title}${DASH}${lastPathComponent(activeTab)}`;
}
