// How the status bar names and picks TeX Live installations.
import type { TexLiveInfo } from "../../api/types";

const YEAR_IN_VERSION = /TeX Live (\d{4})/;

/** "TeX Live 2024" when the version line names the year, else "TeX Live". */
export function texLiveLabel(install: Pick<TexLiveInfo, "version">): string {
  const year = install.version?.match(YEAR_IN_VERSION)?.[1];
  return year ? `TeX Live ${year}` : "TeX Live";
}

/** The installation in use: the one at `activePath`, else the first found. */
export function activeInstallation(installs: TexLiveInfo[], activePath: string | null): TexLiveInfo | null {
  return installs.find((install) => install.path === activePath) ?? installs[0] ?? null;
}

/**
 * The path marked in the menu. A set path that matches no installation marks
 * nothing, although the first installation is the one shown as in use.
 */
export function selectedInstallationPath(installs: TexLiveInfo[], activePath: string | null): string | null {
  return activePath ?? activeInstallation(installs, activePath)?.path ?? null;
}

/** The menu trigger's text. */
export function texLiveTriggerText(active: TexLiveInfo | null, isInstalling: boolean, installPhase: string | null): string {
  if (isInstalling) return installPhase || "Installing...";
  return active ? texLiveLabel(active) : "No TeX Live";
}
