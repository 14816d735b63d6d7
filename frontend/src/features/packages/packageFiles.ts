import type { DocEntry } from "./types";

// Every record is bundled into this one module, which is loaded as one chunk: a single request at
// start instead of one per record, and the JSON is parsed as JSON rather than as script.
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
