import { snippetToSignature } from "./snippetToSignature";
import type { DocEntry, IndexEntry, ListFormPackage, PackageData, PackageDocs } from "./types";

const RECORD_NAME = /\/([^/]+)\.json$/;

/** Record name from a data file's path; null for a path that is not a record. */
export function recordNameOfPath(path: string): string | null {
  return RECORD_NAME.exec(path)?.[1] ?? null;
}

function appendUnique(index: Map<string, IndexEntry[]>, name: string, entry: IndexEntry): void {
  const list = index.get(name);
  if (!list) {
    index.set(name, [entry]);
    return;
  }
  if (!list.some((e) => e.packageName === entry.packageName && e.signature === entry.signature)) list.push(entry);
}

function indexEntry(signature: string, packageName: string, detail?: string, doc?: string): IndexEntry {
  const entry: IndexEntry = { signature, packageName };
  if (detail !== undefined) entry.detail = detail;
  if (doc !== undefined) entry.doc = doc;
  return entry;
}

/**
 * Builds the record map and both documentation indexes. Files are taken in the order of their paths,
 * so a name's first index entry comes from the record whose file name sorts first.
 */
export function buildPackageDocs(
  files: Record<string, unknown>,
  commandDocs: Record<string, DocEntry>,
  environmentDocs: Record<string, DocEntry>,
): PackageDocs {
  const packageData = new Map<string, PackageData>();
  for (const path of Object.keys(files).sort()) {
    const name = recordNameOfPath(path);
    if (name !== null) packageData.set(name, files[path] as PackageData);
  }

  const macroIndex = new Map<string, IndexEntry[]>();
  const environmentIndex = new Map<string, IndexEntry[]>();
  for (const [packageName, data] of packageData) {
    const record = data as Partial<ListFormPackage>;
    if (Array.isArray(record.macros)) {
      for (const macro of record.macros) {
        if (macro.unusual === true) continue;
        const snippet = macro.arg?.snippet;
        const signature = snippet ? snippetToSignature(snippet) : `\\${macro.name}`;
        appendUnique(macroIndex, macro.name, indexEntry(signature, packageName, macro.detail, macro.doc));
      }
    }
    if (Array.isArray(record.envs)) {
      for (const env of record.envs) {
        const snippet = env.arg?.snippet;
        const signature = snippet
          ? `\\begin{${env.name}}${snippet.replace(/^[^[{]*/, "")}`
          : `\\begin{${env.name}} ... \\end{${env.name}}`;
        appendUnique(environmentIndex, env.name, indexEntry(signature, packageName));
      }
    }
  }

  return {
    packageData,
    macroIndex,
    environmentIndex,
    commandDocs: new Map(Object.entries(commandDocs)),
    environmentDocs: new Map(Object.entries(environmentDocs)),
  };
}
