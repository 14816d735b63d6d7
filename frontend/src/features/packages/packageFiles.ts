import type { DocEntry } from "./types";

// The data files as they stand, read through the bundler. The page loads the indexes made from them
// when the front end is built (vite/packageDocsPlugin.ts); the tests read the files here to check
// those indexes and the data itself.
export const packageFiles: Record<string, unknown> = import.meta.glob("../../../data/packages/*.json", {
  eager: true,
  import: "default",
});

const docFiles: Record<string, unknown> = import.meta.glob("../../../data/docs/*.json", {
  eager: true,
  import: "default",
});

export const commandDocs = (docFiles["../../../data/docs/command-docs.json"] ?? {}) as Record<string, DocEntry>;
export const environmentDocs = (docFiles["../../../data/docs/environment-docs.json"] ?? {}) as Record<
  string,
  DocEntry
>;
