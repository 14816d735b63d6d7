// The server's diagnostics as editor markers, and the model a diagnostics payload belongs to.
import type { LspDiagnostic } from "../../api/types";
import { normalizePath } from "../../lib/paths";
import { fromFileUri } from "../../lib/uri";
import { isLspRange, toEditorRange, type EditorRange } from "./editorRange";

export const MARKER_OWNER = "texlab";

export type MarkerSeverityName = "Error" | "Warning" | "Info" | "Hint";

const SEVERITIES: Readonly<Record<number, MarkerSeverityName>> = { 1: "Error", 2: "Warning", 3: "Info", 4: "Hint" };

export function markerSeverityName(severity: unknown): MarkerSeverityName {
  return typeof severity === "number" && Object.hasOwn(SEVERITIES, severity) ? SEVERITIES[severity] : "Error";
}

export interface MarkerEntry extends EditorRange {
  severity: MarkerSeverityName;
  message: string;
  source: string;
}

/** A diagnostic without a usable range cannot be placed and is left out. */
export function markerEntries(diagnostics: unknown): MarkerEntry[] {
  if (!Array.isArray(diagnostics)) return [];
  return diagnostics.flatMap((diagnostic: Partial<LspDiagnostic>) => {
    if (typeof diagnostic !== "object" || diagnostic === null || !isLspRange(diagnostic.range)) return [];
    return [
      {
        ...toEditorRange(diagnostic.range),
        severity: markerSeverityName(diagnostic.severity),
        message: typeof diagnostic.message === "string" ? diagnostic.message : "",
        source: typeof diagnostic.source === "string" ? diagnostic.source : MARKER_OWNER,
      },
    ];
  });
}

/**
 * One key per document whatever the spelling of its URI: the server may escape other characters
 * than we do, write escapes in either letter case, or write the drive letter in upper case.
 */
export function documentKey(uri: string, windows?: boolean): string {
  return normalizePath(fromFileUri(uri, windows));
}

/** The first of `candidates` (URIs as the editor writes them) that names the same file as `uri`. */
export function findDocumentUri(uri: string, candidates: Iterable<string>, windows?: boolean): string | null {
  const wanted = documentKey(uri, windows);
  for (const candidate of candidates) if (documentKey(candidate, windows) === wanted) return candidate;
  return null;
}
