import { describe, expect, it } from "vitest";
import { activePackages } from "./activePackages";
import { listRecord } from "./listRecord.test-data";
import type { PackageData } from "./types";

// A dependency's option condition is not read: "amsbsy" counts although its option is never given.
const list = (deps: string[]): PackageData =>
  listRecord({ deps: deps.map((name) => (name === "amsbsy" ? { name, if: "never" } : { name })) });

const data = new Map<string, PackageData>([
  ["amsmath", list(["amstext", "amsbsy", "amsopn"])],
  ["amstext", list(["amsgen"])],
  ["latex-document", list(["latex-dev", "textcomp"])],
  ["class-beamer", list(["beamerbaseframe"])],
  ["class-yathesis", { includes: { "class-yathesis": ["geometry"] }, macros: {}, envs: {}, options: [], keyvals: [] }],
]);

describe("activePackages", () => {
  it.each([
    ["", ["latex-document", "latex-dev", "textcomp"]],
    [
      "\\usepackage[utf8]{inputenc, amsmath}",
      ["inputenc", "amsmath", "latex-document", "amstext", "amsbsy", "amsopn", "latex-dev", "textcomp"],
    ],
    ["\\documentclass[11pt]{beamer}", ["class-beamer", "latex-document", "beamerbaseframe", "latex-dev", "textcomp"]],
    ["% \\usepackage{natbib}", ["natbib", "latex-document", "latex-dev", "textcomp"]],
    // the optional argument must be on the same line, else the command is not read
    ["\\usepackage[a,\n b]{natbib}", ["latex-document", "latex-dev", "textcomp"]],
    ["\\documentclass{yathesis}", ["class-yathesis", "latex-document", "latex-dev", "textcomp"]],
    ["\\documentclass{my-class}", ["latex-document", "latex-dev", "textcomp"]],
  ])("%j", (text, expected) => {
    expect([...activePackages(text, data)]).toEqual(expected);
  });

  it("follows dependencies one level only", () => {
    expect(activePackages("\\usepackage{amsmath}", data).has("amsgen")).toBe(false);
  });
});
