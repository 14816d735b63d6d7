import { describe, expect, it } from "vitest";
import { entryNameProblem, nameSelectionRange, submitName } from "./entryNames";

const siblings = ["chapters", "main.tex", "refs.bib"];

describe("entryNameProblem", () => {
  it.each([
    ["intro.tex", null],
    ["Main.tex", null],
    ["..hidden", null],
    ["a b.tex", null],
    ["", "A name is required"],
    ["sub/intro.tex", "A name cannot contain / or \\"],
    ["..\\intro.tex", "A name cannot contain / or \\"],
    [".", "This name is reserved"],
    ["..", "This name is reserved"],
    ["main.tex", "A file or folder named main.tex already exists here"],
    ["chapters", "A file or folder named chapters already exists here"],
  ])("%j → %s", (name, problem) => {
    expect(entryNameProblem(name, siblings)).toBe(problem);
  });
});

describe("submitName", () => {
  it.each([
    // new entry
    { text: "  intro.tex  ", start: "", trigger: "enter", outcome: { kind: "accept", name: "intro.tex" } },
    { text: "   ", start: "", trigger: "blur", outcome: { kind: "cancel" } },
    { text: "", start: "", trigger: "enter", outcome: { kind: "refuse", message: "A name is required" } },
    {
      text: "refs.bib",
      start: "",
      trigger: "blur",
      outcome: { kind: "refuse", message: "A file or folder named refs.bib already exists here" },
    },
    // rename of main.tex
    { text: "main.tex", start: "main.tex", trigger: "enter", outcome: { kind: "cancel" } },
    { text: " main.tex ", start: "main.tex", trigger: "blur", outcome: { kind: "cancel" } },
    { text: "", start: "main.tex", trigger: "blur", outcome: { kind: "cancel" } },
    { text: "thesis.tex", start: "main.tex", trigger: "blur", outcome: { kind: "accept", name: "thesis.tex" } },
    {
      text: "refs.bib",
      start: "main.tex",
      trigger: "enter",
      outcome: { kind: "refuse", message: "A file or folder named refs.bib already exists here" },
    },
    {
      text: "../main.tex",
      start: "main.tex",
      trigger: "enter",
      outcome: { kind: "refuse", message: "A name cannot contain / or \\" },
    },
    { text: "..", start: "main.tex", trigger: "enter", outcome: { kind: "refuse", message: "This name is reserved" } },
  ] as const)("$trigger on $text (was $start)", ({ text, start, trigger, outcome }) => {
    expect(submitName(text, start, siblings, trigger)).toEqual(outcome);
  });
});

describe("nameSelectionRange", () => {
  it.each([
    ["main.tex", true, [0, 4]],
    ["archive.tar.gz", true, [0, 11]],
    ["Makefile", true, [0, 8]],
    ["v1.2", false, [0, 4]],
    ["", true, [0, 0]],
  ] as const)("%s (file: %s) selects %j", (name, isFile, range) => {
    expect(nameSelectionRange(name, isFile)).toEqual(range);
  });
});
