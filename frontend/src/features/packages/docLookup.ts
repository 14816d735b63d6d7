import { loadedPackageDocs, loadPackageDocs } from "./loadPackageDocs";
import { lookupCommandDoc, lookupEnvironmentDoc } from "./lookupDoc";
import type { DocMarkdown, PackageDocs } from "./types";

/** The two questions the documentation hover asks, answered from one built set of indexes. */
export interface PackageDocLookup {
  lookupCommandDoc(name: string, text: string): DocMarkdown | null;
  lookupEnvironmentDoc(name: string, text: string): DocMarkdown | null;
}

export function docLookupOf(docs: PackageDocs): PackageDocLookup {
  return {
    lookupCommandDoc: (name, text) => lookupCommandDoc(docs, name, text),
    lookupEnvironmentDoc: (name, text) => lookupEnvironmentDoc(docs, name, text),
  };
}

/**
 * Answers from the indexes once they are built and starts building them on first use; before that it
 * answers nothing, so a hover never waits for the data.
 */
export const packageDocLookup: PackageDocLookup = {
  lookupCommandDoc: (name, text) => withDocs((docs) => lookupCommandDoc(docs, name, text)),
  lookupEnvironmentDoc: (name, text) => withDocs((docs) => lookupEnvironmentDoc(docs, name, text)),
};

function withDocs(ask: (docs: PackageDocs) => DocMarkdown | null): DocMarkdown | null {
  const docs = loadedPackageDocs();
  if (docs) return ask(docs);
  loadPackageDocs().catch(() => undefined); // a failed load leaves the hover without built-in docs
  return null;
}
