import { activePackages } from "./activePackages";
import { formatEnvironmentEntry, formatMacroEntry, isKernelRecord, latexCodeBlock, packageLine } from "./formatEntry";
import type { DocEntry, DocMarkdown, IndexEntry, PackageDocs } from "./types";

type Formatter = (name: string, entry: IndexEntry) => DocMarkdown;

/**
 * Hand-written documentation first, then the package data; both prefer the records the file loads.
 * An empty text means no preference: every record counts as loaded.
 */
function lookup(
  docs: PackageDocs,
  written: ReadonlyMap<string, DocEntry>,
  index: ReadonlyMap<string, readonly IndexEntry[]>,
  format: Formatter,
  name: string,
  text: string,
): DocMarkdown | null {
  const doc = written.get(name);
  const entries = index.get(name) ?? [];
  const active = text === "" ? null : activePackages(text, docs.packageData);
  const preferred = active === null ? entries : entries.filter((e) => active.has(e.packageName));

  if (doc) {
    const parts = [latexCodeBlock(doc.signature), doc.description];
    const first = preferred[0];
    if (first && !isKernelRecord(first.packageName)) parts.push(packageLine(first.packageName));
    return { markdown: parts.join("\n\n") };
  }
  const entry = preferred[0] ?? entries[0];
  return entry ? format(name, entry) : null;
}

export function lookupCommandDoc(docs: PackageDocs, name: string, text: string): DocMarkdown | null {
  return lookup(docs, docs.commandDocs, docs.macroIndex, formatMacroEntry, name, text);
}

export function lookupEnvironmentDoc(docs: PackageDocs, name: string, text: string): DocMarkdown | null {
  return lookup(docs, docs.environmentDocs, docs.environmentIndex, formatEnvironmentEntry, name, text);
}
