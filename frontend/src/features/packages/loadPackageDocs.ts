import { measureLatest } from "../../lib/userTiming";
import { docsFromPrebuilt } from "./prebuiltDocs";
import type { PackageDocs } from "./types";

// The data never changes after it is built, so one copy serves every workspace of the run.
let pending: Promise<PackageDocs> | null = null;
let built: PackageDocs | null = null;

/**
 * Loads the bundled data with its indexes (built with the front end) and makes their maps on the
 * first call; later calls share that work.
 */
export function loadPackageDocs(): Promise<PackageDocs> {
  const requested = performance.now();
  pending ??= import("./prebuiltPackageDocs").then(
    ({ prebuiltPackageDocs }) => {
      const indexing = performance.now();
      built = docsFromPrebuilt(prebuiltPackageDocs);
      // Benchmarks read these: the indexes alone, and with the data's chunk loaded and parsed.
      measureLatest("package data indexing", indexing);
      measureLatest("package data load", requested);
      return built;
    },
    (error: unknown) => {
      pending = null; // a chunk that failed to load may load on the next hover
      throw error;
    },
  );
  return pending;
}

/** The indexes when they are built already, for callers that must answer at once. */
export function loadedPackageDocs(): PackageDocs | null {
  return built;
}
