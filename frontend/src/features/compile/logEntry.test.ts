import { describe, expect, it } from "vitest";
import { countByType, isClickableError, parseLogLine, type LogEntry } from "./logEntry";

describe("parseLogLine", () => {
  it.each<[string, Omit<LogEntry, "message">]>([
    ["./main.tex:12: Undefined control sequence.", { type: "error", file: "./main.tex", line: 12 }],
    ["./main.tex:3: Package foo Warning: bar", { type: "warning", file: "./main.tex", line: 3 }],
    ["./a.tex:4: this is a WARNING in capitals", { type: "warning", file: "./a.tex", line: 4 }],
    ["C:\\p\\main.tex:7: x", { type: "error", file: "C:\\p\\main.tex", line: 7 }],
    ["chapters/one.tex:9:   Missing } inserted.", { type: "error", file: "chapters/one.tex", line: 9 }],
    ["a:0: b", { type: "error", file: "a", line: 0 }],
    ["! Missing $ inserted.", { type: "error" }],
    ["LaTeX Warning: Reference `x' on page 1 undefined on input line 5.", { type: "warning", line: 5 }],
    ["Package hyperref Warning: Token not allowed", { type: "warning" }],
    ["class   warning: lower case and spaces", { type: "warning" }],
    ["LaTeX Font Warning: Font shape `OT1/cmr/m/n' undefined on input line 12.", { type: "warning", line: 12 }],
    ["Class article Warning: odd option on input line 3.", { type: "warning", line: 3 }],
    ["Package with two words Warning: not a declared warning", { type: "info" }],
    ["Overfull \\hbox (1.5pt too wide) in paragraph at lines 10--12", { type: "warning", line: 10 }],
    ["Underfull \\hbox (badness 10000) detected at line 42", { type: "warning", line: 42 }],
    ["Underfull \\vbox (badness 10000) has occurred while \\output is active", { type: "warning" }],
    ["overfull \\hbox in lower case", { type: "info" }],
    ["(./main.aux)", { type: "info" }],
    ["main.tex:: no number", { type: "info" }],
    ["", { type: "info" }],
  ])("%s", (line, expected) => {
    expect(parseLogLine(line)).toEqual({ message: line, ...expected });
  });
});

describe("isClickableError", () => {
  it.each<[string, LogEntry, boolean]>([
    ["an error with file and line", { type: "error", message: "", file: "a.tex", line: 3 }, true],
    ["line 0", { type: "error", message: "", file: "a", line: 0 }, false],
    ["no file", { type: "error", message: "! x" }, false],
    ["a warning with file and line", { type: "warning", message: "", file: "a.tex", line: 3 }, false],
  ])("%s", (_case, entry, expected) => {
    expect(isClickableError(entry)).toBe(expected);
  });
});

it("counts errors and warnings", () => {
  expect(countByType(["! a", "b.tex:1: c", "LaTeX Warning: d", "e"].map(parseLogLine))).toEqual({ errors: 2, warnings: 1 });
});
