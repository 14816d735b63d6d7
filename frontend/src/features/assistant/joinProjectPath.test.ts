import { describe, expect, it } from "vitest";
import { joinProjectPath } from "./joinProjectPath";

describe("joinProjectPath", () => {
  it.each([
    ["main.tex", "/home/u/paper/main.tex"],
    ["chapters/intro.tex", "/home/u/paper/chapters/intro.tex"],
    ["chapters\\intro.tex", "/home/u/paper/chapters/intro.tex"],
    ["./chapters/../main.tex", "/home/u/paper/main.tex"],
    ["chapters//intro.tex", "/home/u/paper/chapters/intro.tex"],
    ["", "/home/u/paper"],
    [".", "/home/u/paper"],
  ])("joins %j inside the project", (path, joined) => {
    expect(joinProjectPath("/home/u/paper", path)).toBe(joined);
  });

  it.each([
    "../outside.tex",
    "chapters/../../outside.tex",
    "..",
    "../paper-old/main.tex",
    "..\\paper\\main.tex",
    "/etc/passwd",
    "\\etc\\passwd",
    "C:/Users/x.tex",
    "c:x.tex",
    "\\\\server\\share\\x.tex",
    "//server/share/x.tex",
  ])("refuses %j", (path) => {
    expect(joinProjectPath("/home/u/paper", path)).toBeNull();
  });

  it("keeps a root with a trailing slash or backslashes as one root", () => {
    expect(joinProjectPath("/home/u/paper/", "a.tex")).toBe("/home/u/paper/a.tex");
    expect(joinProjectPath("C:\\Users\\u\\paper", "a.tex")).toBe("C:/Users/u/paper/a.tex");
  });

  it.each(["", ".", "chapters/..", "./"])("refuses %j when an entry is required", (path) => {
    expect(joinProjectPath("/home/u/paper", path, { requireEntry: true })).toBeNull();
  });
});
