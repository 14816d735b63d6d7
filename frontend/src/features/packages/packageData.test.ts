import { describe, expect, it } from "vitest";
import { activePackages } from "./activePackages";
import { buildPackageDocs, recordNameOfPath } from "./buildIndexes";
import { lookupCommandDoc } from "./lookupDoc";
import { commandDocs, environmentDocs, packageFiles } from "./packageFiles";
import { COMMAND_NAMES, ENVIRONMENT_NAMES, RECORD_NAMES } from "./requiredNames.test-data";
import type { ArgSpec, ListFormPackage, MapFormPackage } from "./types";

// The bundled data as it ships: its format, the rows the product documents, and the indexes over it.

const records = Object.keys(packageFiles)
  .sort()
  .map((path) => [recordNameOfPath(path) ?? path, packageFiles[path]] as const);
const MAP_FORM = new Set(["class-yathesis", "secsty"]);
const PLACEHOLDER_FREE = /\$\{\d+(?::[^}]*)?\}|\$\{\d+\|[^}]*\|\}|\$\d+/g;

function isStringList(value: unknown): value is string[] {
  return Array.isArray(value) && value.every((v) => typeof v === "string");
}

function argProblems(arg: ArgSpec | undefined, keys: Record<string, string[]>, own: string[]): string[] {
  if (arg === undefined) return [];
  const problems: string[] = [];
  if (typeof arg.format !== "string" || typeof arg.snippet !== "string") problems.push("format/snippet not strings");
  if ((arg.keys === undefined) !== (arg.keyPos === undefined)) problems.push("keys without keyPos or the reverse");
  if (arg.keyPos !== undefined && !(Number.isInteger(arg.keyPos) && arg.keyPos >= 0 && arg.keyPos <= 6))
    problems.push(`keyPos ${arg.keyPos}`);
  for (const id of arg.keys ?? []) if (!(id in keys) && !own.includes(id)) problems.push(`unknown key set ${id}`);
  // every "$" must belong to a placeholder
  if (arg.snippet.replace(PLACEHOLDER_FREE, "").includes("$")) problems.push(`stray $ in ${arg.snippet}`);
  return problems;
}

function listFormProblems(data: ListFormPackage): string[] {
  const problems: string[] = [];
  const expected = ["args", "deps", "envs", "keys", "macros"];
  if (JSON.stringify(Object.keys(data).sort()) !== JSON.stringify(expected)) problems.push("fields");
  for (const dep of data.deps) {
    if (typeof dep.name !== "string" || !dep.name) problems.push("dep name");
    if (dep.if !== undefined && typeof dep.if !== "string") problems.push("dep if");
  }
  for (const [id, list] of Object.entries(data.keys)) if (!isStringList(list)) problems.push(`key set ${id}`);
  for (const id of data.args) if (!(id in data.keys)) problems.push(`args names missing key set ${id}`);
  const entries = [...data.macros.map((m) => ["macro", m] as const), ...data.envs.map((e) => ["env", e] as const)];
  for (const [kind, entry] of entries) {
    if (kind === "macro" && !/^[A-Za-z@*]+$/.test(entry.name)) problems.push(`macro name ${entry.name}`);
    if (kind === "env" && !/^[A-Za-z@*]+$/.test(entry.name)) problems.push(`env name ${entry.name}`);
    if (entry.unusual !== undefined && entry.unusual !== true) problems.push(`unusual on ${entry.name}`);
    if (entry.if !== undefined && typeof entry.if !== "string") problems.push(`if on ${entry.name}`);
    if (kind === "env" && ("detail" in entry || "doc" in entry)) problems.push(`env ${entry.name} with detail/doc`);
    problems.push(...argProblems(entry.arg, data.keys, []));
  }
  return problems;
}

function mapFormProblems(data: MapFormPackage): string[] {
  const problems: string[] = [];
  if (typeof data.includes !== "object" || Array.isArray(data.includes)) problems.push("includes");
  for (const field of ["macros", "envs"] as const) {
    if (typeof data[field] !== "object" || Array.isArray(data[field])) problems.push(field);
    for (const value of Object.values(data[field])) if (typeof value.snippet !== "string") problems.push(field);
  }
  if (!isStringList(data.options)) problems.push("options");
  if (!Array.isArray(data.keyvals) || !data.keyvals.every(isStringList)) problems.push("keyvals");
  return problems;
}

describe("package data files", () => {
  it("hold exactly the documented records, in file-name order", () => {
    expect(records.map(([name]) => name)).toEqual(RECORD_NAMES);
  });

  it.each(records)("%s follows the format", (name, data) => {
    const problems = MAP_FORM.has(name)
      ? mapFormProblems(data as MapFormPackage)
      : listFormProblems(data as ListFormPackage);
    expect(problems).toEqual([]);
  });

  it("amsmath holds the documented rows", () => {
    const amsmath = packageFiles["../../../data/packages/amsmath.json"] as ListFormPackage;
    expect(amsmath.deps.slice(0, 3)).toEqual([{ name: "amstext" }, { name: "amsbsy" }, { name: "amsopn" }]);
    expect(amsmath.macros).toEqual(
      expect.arrayContaining([
        { name: "allowdisplaybreaks" },
        { name: "allowdisplaybreaks", arg: { format: "[]", snippet: "allowdisplaybreaks[${1:value}]" } },
        { name: "AmSfont", unusual: true },
        { name: "binom", arg: { format: "{}{}", snippet: "binom{${1:above}}{${2:below}}" } },
        expect.objectContaining({ name: "iiint", doc: "Triple integral operator", detail: expect.stringMatching(/^∭./) }),
      ]),
    );
    expect(amsmath.envs).toEqual(
      expect.arrayContaining([
        { name: "align" },
        { name: "align*" },
        { name: "alignat", arg: { format: "[]{}", snippet: "[${2:alignment}]{${1:ncols}}" } },
      ]),
    );
    expect(amsmath.keys["\\usepackage/amsmath#c"]).toEqual([
      "intlimits", "nointlimits", "sumlimits", "nosumlimits", "namelimits", "nonamelimits", "leqno", "reqno",
      "centertags", "tbtags", "cmex10", "fleqn", "alignedleftspaceyes", "alignedleftspaceno",
      "alignedleftspaceyesifneg",
    ]);
    expect(amsmath.args).toContain("\\usepackage/amsmath#c");
  });

  it("latex-document depends on latex-dev and textcomp", () => {
    const kernel = packageFiles["../../../data/packages/latex-document.json"] as ListFormPackage;
    expect(kernel.deps.map((d) => d.name)).toEqual(["latex-dev", "textcomp"]);
  });
});

describe("hand-written documentation", () => {
  it("documents the listed commands and environments, in table order", () => {
    expect(Object.keys(commandDocs)).toEqual(COMMAND_NAMES);
    expect(Object.keys(environmentDocs)).toEqual(ENVIRONMENT_NAMES);
  });

  it.each([
    ["documentclass", "\\documentclass[options]{class}", "Specifies the type of document to be created. Common classes: `article`, `report`, `book`, `letter`, `beamer`."],
    ["usepackage", "\\usepackage[options]{package}", "Loads a LaTeX package that provides additional commands and features."],
    ["section", "\\section{title}", "Starts a numbered section. Use `\\section*{title}` for an unnumbered variant."],
    ["label", "\\label{key}", "Assigns a label to the current counter value (section, equation, figure, etc.) for cross-referencing with `\\ref`."],
    ["cite", "\\cite[note]{key}", "Cites a bibliography entry. Optional argument adds a note (e.g., page number)."],
    ["includegraphics", "\\includegraphics[options]{file}", "Inserts an image. Common options: `width`, `height`, `scale`, `angle`. Requires `graphicx` package."],
    ["frac", "\\frac{num}{den}", "Displays a fraction: numerator over denominator."],
    ["alpha", "\\alpha", "Greek letter alpha (α)."],
    ["left", "\\left( ... \\right)", "Auto-sizes the following delimiter to match the enclosed content. Must pair with `\\right`."],
    ["newcommand", "\\newcommand{\\cmd}[args][default]{definition}", "Defines a new command. Optional: number of arguments and default for the first."],
    ["item", "\\item[label]", "An entry in a list environment (`itemize`, `enumerate`, `description`). Optional argument overrides the default label."],
    ["verb", "\\verb|code|", "Typesets *code* verbatim in monospace. Delimiter can be any character."],
    ["matrix", "\\begin{matrix}", "Matrix without delimiters. Requires `amsmath`."],
    ["pmatrix", "\\begin{pmatrix}", "Matrix with parentheses. Requires `amsmath`."],
  ])("command %s", (name, signature, description) => {
    expect(commandDocs[name]).toEqual({ signature, description });
  });

  it.each([
    ["document", "\\begin{document} ... \\end{document}", "The main document body. All visible content goes here, after the preamble."],
    ["tabular*", "\\begin{tabular*}{width}{cols} ... \\end{tabular*}", "Like `tabular` but stretched to a specified width."],
    ["align", "\\begin{align} ... \\end{align}", "Multiple aligned equations, each numbered. Use `&` for alignment points and `\\\\` for new lines. Requires `amsmath`."],
    ["minipage", "\\begin{minipage}[pos]{width} ... \\end{minipage}", "Creates a sub-page of given *width*. Can contain footnotes and paragraph-level commands."],
    ["proof", "\\begin{proof} ... \\end{proof}", "Proof environment ending with a QED symbol (□). Requires `amsthm`."],
    ["frame", "\\begin{frame}{title} ... \\end{frame}", "A single slide in a `beamer` presentation."],
  ])("environment %s", (name, signature, description) => {
    expect(environmentDocs[name]).toEqual({ signature, description });
  });

  it.each(Object.entries(commandDocs))("command %s has a signature naming it and a description", (name, doc) => {
    expect(doc.signature.startsWith(`\\${name}`) || doc.signature.startsWith(`\\begin{${name}}`) || name === "right")
      .toBe(true);
    expect(doc.description.length).toBeGreaterThan(10);
  });
});

describe("indexes over the bundled data", () => {
  const docs = buildPackageDocs(packageFiles, commandDocs, environmentDocs);

  it("lists a macro's entries in record order", () => {
    const cite = (docs.macroIndex.get("cite") ?? []).map((e) => e.packageName);
    const order = ["biblatex", "jurabib", "natbib"].map((name) => cite.indexOf(name));
    expect(order.every((i) => i >= 0)).toBe(true);
    expect([...order].sort((a, b) => a - b)).toEqual(order);
  });

  it.each([
    ["binom", "amsmath", "\\binom{{above}}{{below}}"],
    ["allowdisplaybreaks", "amsmath", "\\allowdisplaybreaks[{value}]"],
    ["includegraphics", "graphicx", "\\includegraphics[{options}]{{imagefile}}"],
  ])("%s from %s has the signature %s", (name, record, signature) => {
    expect(docs.macroIndex.get(name)).toContainEqual(expect.objectContaining({ packageName: record, signature }));
  });

  it("leaves unusual macros and the map-form records out", () => {
    expect(docs.macroIndex.get("AmSfont")?.some((e) => e.packageName === "amsmath") ?? false).toBe(false);
    const owners = new Set([...docs.macroIndex.values(), ...docs.environmentIndex.values()].flat().map((e) => e.packageName));
    expect(owners.has("class-yathesis")).toBe(false);
    expect(owners.has("secsty")).toBe(false);
  });

  it("holds the documented environments of amsmath", () => {
    for (const name of ["align", "align*", "alignat", "pmatrix"])
      expect(docs.environmentIndex.get(name)).toContainEqual(expect.objectContaining({ packageName: "amsmath" }));
  });

  it.each([
    ["frac", "\\documentclass{article}", false],
    ["cite", "\\documentclass{article}\n\\usepackage{natbib}", true],
    ["cite", "\\documentclass{article}\n\\usepackage{hyperref}", false],
  ])("%s in %j shows the hand-written entry, with the package line: %s", (name, text, withNatbib) => {
    const markdown = lookupCommandDoc(docs, name, text)?.markdown ?? "";
    expect(markdown.startsWith("```latex\n" + commandDocs[name].signature)).toBe(true);
    expect(markdown.endsWith("*Package: `natbib`*")).toBe(withNatbib);
    expect(markdown.includes("Package:")).toBe(withNatbib);
  });

  it("reads several packages from one \\usepackage and brings their dependencies", () => {
    const active = activePackages("\\usepackage[utf8]{inputenc, amsmath}", docs.packageData);
    for (const name of ["inputenc", "amsmath", "amstext", "amsbsy", "amsopn", "latex-document"])
      expect(active.has(name)).toBe(true);
  });
});
