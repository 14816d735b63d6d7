import { describe, expect, it } from "vitest";
import { buildPackageDocs, recordNameOfPath } from "./buildIndexes";
import { listRecord } from "./listRecord.test-data";
import type { MapFormPackage } from "./types";


const mapForm: MapFormPackage = {
  includes: {},
  macros: { "yadsetup{}": { snippet: "yadsetup{${1:options}}" } },
  envs: { "dedication{}": { name: "dedication", snippet: "{${1}}" } },
  options: ["draft"],
  keyvals: [],
};

const files = {
  "/data/packages/b.json": listRecord({
    macros: [
      { name: "binom", arg: { format: "{}{}", snippet: "binom{${1:above}}{${2:below}}" } },
      { name: "binom", arg: { format: "{}{}", snippet: "binom{${1:above}}{${2:below}}" } },
      { name: "AmS" },
      { name: "AmSfont", unusual: true },
      { name: "iiint", detail: "∭", doc: "Triple integral operator" },
      { name: "empty", arg: { format: "", snippet: "" } },
    ],
    envs: [
      { name: "alignat", arg: { format: "[]{}", snippet: "[${2:alignment}]{${1:ncols}}" } },
      { name: "hidden", unusual: true },
      { name: "plain" },
      { name: "plain" },
      { name: "odd", arg: { format: "x{}", snippet: "x{${1:a}}" } },
    ],
  }),
  "/data/packages/a.json": listRecord({ macros: [{ name: "binom" }], envs: [{ name: "plain" }] }),
  "/data/packages/m.json": mapForm,
  "/data/packages/readme.txt": listRecord({ macros: [{ name: "notARecord" }] }),
};

const docs = buildPackageDocs(files, { frac: { signature: "\\frac{n}{d}", description: "Fraction." } }, {});

describe("recordNameOfPath", () => {
  it.each([
    ["../../../data/packages/amsmath.json", "amsmath"],
    ["/x/class-book.json", "class-book"],
    ["amsmath.json", null],
    ["/x/amsmath.jsonl", null],
  ])("%s → %s", (path, name) => {
    expect(recordNameOfPath(path)).toBe(name);
  });
});

describe("buildPackageDocs", () => {
  it("orders records by file name and skips paths that are not records", () => {
    expect([...docs.packageData.keys()]).toEqual(["a", "b", "m"]);
  });

  it.each([
    ["binom", [
      { signature: "\\binom", packageName: "a" },
      { signature: "\\binom{{above}}{{below}}", packageName: "b" },
    ]],
    ["AmS", [{ signature: "\\AmS", packageName: "b" }]],
    ["AmSfont", undefined],
    ["iiint", [{ signature: "\\iiint", packageName: "b", detail: "∭", doc: "Triple integral operator" }]],
    ["empty", [{ signature: "\\empty", packageName: "b" }]],
    ["yadsetup", undefined],
    ["notARecord", undefined],
  ])("macro index of %s", (name, entries) => {
    expect(docs.macroIndex.get(name)).toEqual(entries);
  });

  it.each([
    ["alignat", [{ signature: "\\begin{alignat}[${2:alignment}]{${1:ncols}}", packageName: "b" }]],
    ["hidden", [{ signature: "\\begin{hidden} ... \\end{hidden}", packageName: "b" }]],
    ["plain", [
      { signature: "\\begin{plain} ... \\end{plain}", packageName: "a" },
      { signature: "\\begin{plain} ... \\end{plain}", packageName: "b" },
    ]],
    ["odd", [{ signature: "\\begin{odd}{${1:a}}", packageName: "b" }]],
    ["dedication", undefined],
  ])("environment index of %s", (name, entries) => {
    expect(docs.environmentIndex.get(name)).toEqual(entries);
  });

  it("keeps the hand-written documentation by name, without inherited keys", () => {
    expect(docs.commandDocs.get("frac")?.description).toBe("Fraction.");
    expect(docs.commandDocs.get("constructor")).toBeUndefined();
  });
});
