// Builds the package data's indexes when the front end is built: the page then parses them as
// one JSON text instead of working out every signature when it loads.
import { readdirSync, readFileSync } from "node:fs";
import { join } from "node:path";
import type { Plugin } from "vite";
import { buildPackageDocs } from "../src/features/packages/buildIndexes";
import { prebuiltFromDocs } from "../src/features/packages/prebuiltDocs";

const MODULE_ID = "virtual:prebuilt-package-docs";
const RESOLVED_ID = `\0${MODULE_ID}`;

function readJson(path: string): unknown {
  return JSON.parse(readFileSync(path, "utf8"));
}

/** `dataDir` holds `packages/*.json` (one file per record) and `docs/` with the written documentation. */
export function packageDocsPlugin(dataDir: string): Plugin {
  return {
    name: "lumeno-package-docs",
    resolveId: (id) => (id === MODULE_ID ? RESOLVED_ID : null),
    load(id) {
      if (id !== RESOLVED_ID) return null;
      const packagesDir = join(dataDir, "packages");
      const files: Record<string, unknown> = {};
      for (const name of readdirSync(packagesDir)) {
        if (!name.endsWith(".json")) continue;
        const path = join(packagesDir, name);
        this.addWatchFile(path);
        files[path] = readJson(path);
      }
      const docsFile = (name: string) => {
        const path = join(dataDir, "docs", name);
        this.addWatchFile(path);
        return readJson(path) as Parameters<typeof buildPackageDocs>[1];
      };
      const docs = buildPackageDocs(files, docsFile("command-docs.json"), docsFile("environment-docs.json"));
      // A JSON text parses much faster than the same value written as script.
      return `export default JSON.parse(${JSON.stringify(JSON.stringify(prebuiltFromDocs(docs)))});`;
    },
  };
}
