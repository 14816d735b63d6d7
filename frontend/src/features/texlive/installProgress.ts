import type { LogEntry } from "../compile";

/** What one "Progress" text of an installation changes. */
export interface ProgressStep {
  phase?: string;
  entries: string[];
  /** The text itself is logged, after `entries`. */
  logText: boolean;
  /** The installer has reached its last steps: the completion poll starts. */
  finalising: boolean;
}

const FINALISING_MARKERS = [
  "running mktexlsr",
  "running updmap",
  "running fmtutil",
  "running package-specific",
  "fc-cache",
  "path adjustment",
];

const PACKAGE_COUNT = /Installing \[(\d+)\/(\d+)/;

/**
 * Reads one progress text: the back end's own step texts move the four steps
 * on, the installer's lines show its package count and its final steps.
 */
export function readProgress(text: string, alreadyFinalising: boolean): ProgressStep {
  if (text.includes("Downloading")) return goOn(text, alreadyFinalising, "Downloading...");
  if (text.includes("Download complete")) {
    return stop("Extracting...", ["Download complete.", "Step 2/4 \u2014 Extracting installer..."]);
  }
  if (text.includes("Extracting")) return goOn(text, alreadyFinalising, "Extracting...");
  if (text.includes("Extraction complete")) {
    return stop("Installing packages...", [
      "Extraction complete.",
      "Step 3/4 \u2014 Installing packages (this may take several minutes)...",
    ]);
  }
  if (text.includes("Running TeX Live installer")) return stop("Installing packages...", []);
  return goOn(text, alreadyFinalising);
}

function stop(phase: string, entries: string[]): ProgressStep {
  return { phase, entries, logText: false, finalising: false };
}

function goOn(text: string, alreadyFinalising: boolean, phase?: string): ProgressStep {
  const step: ProgressStep = { phase, entries: [], logText: true, finalising: false };
  const count = PACKAGE_COUNT.exec(text);
  if (count) step.phase = `Installing packages (${Number.parseInt(count[1], 10)}/${Number.parseInt(count[2], 10)})...`;
  if (!alreadyFinalising && FINALISING_MARKERS.some((marker) => text.includes(marker))) {
    step.finalising = true;
    step.phase = "Finalizing...";
    step.entries.push("Step 4/4 \u2014 Finalizing installation...");
  }
  return step;
}

export const info = (message: string): LogEntry => ({ type: "info", message });
export const error = (message: string): LogEntry => ({ type: "error", message });

// Where the installation goes, under the user's home folder.
const INSTALL_TARGET_BIN = /[/\\]texlive[/\\]2025[/\\]bin[/\\][^/\\]+$/;

/**
 * The bin folder of the installation being installed, among those detected:
 * only its format file may end a run, never that of another installation
 * listed before it (which would end the run while the installer still works).
 */
export function installTargetPath(installPaths: readonly (string | null)[]): string | null {
  return installPaths.find((path): path is string => path !== null && INSTALL_TARGET_BIN.test(path)) ?? null;
}

/** The folder that holds pdflatex's format file once an installation is usable. */
export function formatFolderOf(binPath: string): string {
  return binPath.replace(/[/\\]bin[/\\][^/\\]+$/, "/texmf-var/web2c/pdftex");
}
