import { describe, expect, it } from "vitest";
import { lastPathComponent, normalizePath, parentPath } from "./paths";

describe("normalizePath", () => {
  it.each([
    ["C:\\Work\\paper\\main.tex", "c:/Work/paper/main.tex"],
    ["c:/p/main.tex", "c:/p/main.tex"],
    ["C:/p/main.tex", "c:/p/main.tex"],
    ["/home/u/Proj/Main.tex", "/home/u/Proj/Main.tex"],
    ["/home/u/proj/./main.tex", "/home/u/proj/main.tex"],
    ["/home/u/proj/././ch/./a.tex", "/home/u/proj/ch/a.tex"],
    ["/home/u//proj///main.tex", "/home/u/proj/main.tex"],
    ["C:\\p\\\\.\\main.tex", "c:/p/main.tex"],
    ["/home/u/proj/.", "/home/u/proj"],
    ["/home/u/proj/../main.tex", "/home/u/proj/../main.tex"],
    ["/home/u/.hidden/./x.tex", "/home/u/.hidden/x.tex"],
    ["/home/u/a./b.tex", "/home/u/a./b.tex"],
    ["relative\\x.tex", "relative/x.tex"],
    ["Ab:/x", "Ab:/x"],
    ["", ""],
  ])("%s → %s", (input, expected) => {
    expect(normalizePath(input)).toBe(expected);
  });

  it("gives the same key for the native and the joined spelling of one file", () => {
    expect(normalizePath("C:\\p\\main.tex")).toBe(normalizePath("c:/p/main.tex"));
  });
});

describe("lastPathComponent and parentPath", () => {
  it.each([
    ["C:\\Work\\thesis", "thesis", "C:\\Work"],
    ["/home/u/thesis/ch1.tex", "ch1.tex", "/home/u/thesis"],
    ["C:\\Work\\thesis/new.tex", "new.tex", "C:\\Work\\thesis"],
    ["/home/u/a\\b", "b", "/home/u/a"],
    ["main.tex", "main.tex", ""],
    ["/home/u/", "", "/home/u"],
  ])("%s", (path, last, parent) => {
    expect(lastPathComponent(path)).toBe(last);
    expect(parentPath(path)).toBe(parent);
  });
});
