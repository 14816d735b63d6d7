import { describe, expect, it } from "vitest";
import { fromFileUri, toFileUri } from "./uri";

describe("toFileUri", () => {
  it.each([
    ["C:\\My Paper\\main.tex", "file:///c:/My%20Paper/main.tex"],
    ["c:/My Paper/main.tex", "file:///c:/My%20Paper/main.tex"],
    ["/home/anna/paper/main.tex", "file:///home/anna/paper/main.tex"],
    ["/home/anna/My Paper/main.tex", "file:///home/anna/My%20Paper/main.tex"],
    ["/home/anna/Übung/Lösung.tex", "file:///home/anna/Übung/Lösung.tex"],
    ["/home/anna/100%/a.tex", "file:///home/anna/100%25/a.tex"],
    ["/home/anna/50% off/a b.tex", "file:///home/anna/50%25%20off/a%20b.tex"],
    ["/home/anna/#1/a?.tex", "file:///home/anna/%231/a%3F.tex"],
    ["/home/anna/%20/a.tex", "file:///home/anna/%2520/a.tex"],
    ["D:\\x.tex", "file:///d:/x.tex"],
    ["c:\\Work/paper\\main.tex", "file:///c:/Work/paper/main.tex"],
    ["/home/Anna/C:x", "file:///home/Anna/C:x"],
    ["relative/x.tex", "file:///relative/x.tex"],
    ["/home/anna/paper/./main.tex", "file:///home/anna/paper/main.tex"],
    ["/home/anna//paper/main.tex", "file:///home/anna/paper/main.tex"],
  ])("%s → %s", (path, uri) => {
    expect(toFileUri(path)).toBe(uri);
  });
});

describe("fromFileUri", () => {
  it.each([
    ["file:///home/anna/My%20Paper/main.tex", "/home/anna/My Paper/main.tex"],
    ["file:///home/anna/%C3%9Cbung/L%C3%B6sung.tex", "/home/anna/Übung/Lösung.tex"],
    ["file:///home/anna/Übung/Lösung.tex", "/home/anna/Übung/Lösung.tex"],
    ["file:///home/anna/100%25/a.tex", "/home/anna/100%/a.tex"],
    ["file:///home/anna/%231/a%3F.tex", "/home/anna/#1/a?.tex"],
    ["file:///home/anna/%2520/a.tex", "/home/anna/%20/a.tex"],
    // Not produced by toFileUri, but a stray "%" must not lose the path.
    ["file:///home/anna/100%/a.tex", "/home/anna/100%/a.tex"],
    ["file:///home/anna/%FF/a.tex", "/home/anna/%FF/a.tex"],
  ])("on Linux %s → %s", (uri, path) => {
    expect(fromFileUri(uri, false)).toBe(path);
  });

  it.each([
    ["file:///c:/My%20Paper/main.tex", "c:\\My Paper\\main.tex"],
    ["file:///c%3A/My%20Paper/main.tex", "c:\\My Paper\\main.tex"],
    ["file:///c:/100%25/%23a.tex", "c:\\100%\\#a.tex"],
    ["file://server/share/a.tex", "server\\share\\a.tex"],
  ])("on Windows %s → %s", (uri, path) => {
    expect(fromFileUri(uri, true)).toBe(path);
  });

  it.each([
    "/home/anna/My Paper/main.tex",
    "/home/anna/Übung/50% #1?.tex",
    "/home/anna/%41.tex",
  ])("round-trips %s", (path) => {
    expect(fromFileUri(toFileUri(path), false)).toBe(path);
  });
});
