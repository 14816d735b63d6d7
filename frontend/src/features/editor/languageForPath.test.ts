import { describe, expect, it } from "vitest";
import { languageForPath } from "./languageForPath";

describe("languageForPath", () => {
  it.each([
    ["main.TEX", "latex"],
    ["/p/style.sty", "latex"],
    ["/p/a.cls", "latex"],
    ["/p/a.dtx", "latex"],
    ["/p/a.ltx", "latex"],
    ["refs.bib", "bibtex"],
    ["notes.yml", "yaml"],
    ["notes.yaml", "yaml"],
    ["README.md", "markdown"],
    ["Makefile", "plaintext"],
    ["archive.tar.json", "json"],
    ["/p/figure.png", "plaintext"],
    ["/p/dir.tex/README", "plaintext"],
    // A path without "." is looked up whole; names of Object's own members are no extensions.
    ["tex", "latex"],
    ["constructor", "plaintext"],
    ["/p/a.toString", "plaintext"],
    ["/p/trailing.", "plaintext"],
  ])("%s → %s", (path, language) => {
    expect(languageForPath(path)).toBe(language);
  });
});
