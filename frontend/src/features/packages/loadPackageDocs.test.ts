import { describe, expect, it } from "vitest";
import { packageDocLookup } from "./docLookup";
import { loadedPackageDocs, loadPackageDocs } from "./loadPackageDocs";

describe("loadPackageDocs", () => {
  it("answers nothing before the data is built, then builds it once and answers from it", async () => {
    expect(loadedPackageDocs()).toBeNull();
    expect(packageDocLookup.lookupCommandDoc("frac", "")).toBeNull(); // starts the load, does not wait for it

    const first = await loadPackageDocs();
    expect(await loadPackageDocs()).toBe(first);
    expect(loadedPackageDocs()).toBe(first);
    expect(packageDocLookup.lookupCommandDoc("frac", "\\documentclass{article}")?.markdown).toBe(
      "```latex\n\\frac{num}{den}\n```\n\nDisplays a fraction: numerator over denominator.",
    );
    expect(packageDocLookup.lookupEnvironmentDoc("pmatrix", "\\usepackage{amsmath}")?.markdown).toContain(
      "*Package: `amsmath`*",
    );
  }, 30_000); // the first import transforms every record file
});
