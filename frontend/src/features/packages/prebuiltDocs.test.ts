import { describe, expect, it } from "vitest";
import { buildPackageDocs } from "./buildIndexes";
import { commandDocs, environmentDocs, packageFiles } from "./packageFiles";
import { docsFromPrebuilt } from "./prebuiltDocs";
import { prebuiltPackageDocs } from "./prebuiltPackageDocs";

describe("the indexes made when the front end is built", () => {
  const fromBuild = docsFromPrebuilt(prebuiltPackageDocs);
  const fromFiles = buildPackageDocs(packageFiles, commandDocs, environmentDocs);

  it.each(["packageData", "macroIndex", "environmentIndex", "commandDocs", "environmentDocs"] as const)(
    "%s holds what the data files give, in the same order",
    (field) => {
      expect([...fromBuild[field].keys()]).toEqual([...fromFiles[field].keys()]);
      expect(fromBuild[field]).toEqual(fromFiles[field]);
    },
  );
});
