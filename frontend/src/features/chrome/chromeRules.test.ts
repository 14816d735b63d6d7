import { describe, expect, it } from "vitest";
import type { TexLiveInfo } from "../../api/types";
import { avatarInitial } from "./avatar";
import { canCreate, failureText } from "./createProjectForm";
import { projectFolderName, recentShown } from "./recentProjects";
import { activeInstallation, selectedInstallationPath, texLiveLabel, texLiveTriggerText } from "./texLive";

const install = (path: string, version: string | null): TexLiveInfo => ({ found: true, path, engines: ["pdflatex"], version });
const tl2023 = install("/usr/local/texlive/2023/bin/x86_64-linux", "pdfTeX 3.141592653-2.6-1.40.25 (TeX Live 2023)");
const tl2024 = install("/usr/local/texlive/2024/bin/x86_64-linux", "pdfTeX 3.141592653-2.6-1.40.26 (TeX Live 2024)");
const debian = install("/usr/bin", "pdfTeX 3.141592653-2.6-1.40.24 (TeX Live 2022/Debian)");

describe("texLiveLabel", () => {
  it.each([
    ["pdfTeX 3.141592653-2.6-1.40.26 (TeX Live 2024)", "TeX Live 2024"],
    ["pdfTeX 3.141592653-2.6-1.40.24 (TeX Live 2022/Debian)", "TeX Live 2022"],
    ["pdfTeX 3.14 (TeX Live 24)", "TeX Live"],
    ["pdfTeX 3.14 (TeX Live)", "TeX Live"],
    ["pdfTeX 3.14 (TeXLive 2024)", "TeX Live"],
    ["", "TeX Live"],
    [null, "TeX Live"],
  ])("%j gives %s", (version, label) => {
    expect(texLiveLabel({ version })).toBe(label);
  });
});

describe("the installation in use", () => {
  it.each<[string, TexLiveInfo[], string | null, TexLiveInfo | null, string | null]>([
    ["the set path", [tl2023, tl2024], tl2024.path, tl2024, tl2024.path],
    ["no path set: the first, marked", [tl2023, tl2024], null, tl2023, tl2023.path],
    ["a path found nowhere: the first, nothing marked", [tl2023, tl2024], "/opt/gone/bin", tl2023, "/opt/gone/bin"],
    ["no installation", [], null, null, null],
  ])("%s", (_case, installs, activePath, active, selected) => {
    expect(activeInstallation(installs, activePath)).toBe(active);
    expect(selectedInstallationPath(installs, activePath)).toBe(selected);
  });

  it.each<[TexLiveInfo | null, boolean, string | null, string]>([
    [debian, true, "Downloading installer...", "Downloading installer..."],
    [debian, true, null, "Installing..."],
    [debian, true, "", "Installing..."],
    [debian, false, "stale phase", "TeX Live 2022"],
    [null, false, null, "No TeX Live"],
  ])("trigger text for %j installing %s phase %j is %s", (active, installing, phase, text) => {
    expect(texLiveTriggerText(active, installing, phase)).toBe(text);
  });
});

describe("recent projects", () => {
  it.each<[string[], string[]]>([
    [[], []],
    [["/a"], ["/a"]],
    [["/1", "/2", "/3", "/4", "/5"], ["/1", "/2", "/3"]],
  ])("%j shows %j", (recent, shown) => {
    expect(recentShown(recent)).toEqual(shown);
  });

  it.each([
    ["/home/u/thesis", "thesis"],
    ["C:\\Users\\u\\Paper One", "Paper One"],
    ["/home/u/mixed\\win", "win"],
    ["/home/u/trailing/", "/home/u/trailing/"],
    ["solo", "solo"],
    ["/", "/"],
  ])("%s is named %s", (path, name) => {
    expect(projectFolderName(path)).toBe(name);
  });
});

describe("new-project form", () => {
  it.each<[string | null, string, boolean, boolean]>([
    ["article", "Thesis", false, true],
    ["article", "  Thesis  ", false, true],
    [null, "Thesis", false, false],
    ["letter", "", false, false],
    ["letter", "   \t", false, false],
    ["report", "Thesis", true, false],
  ])("template %j name %j creating %s: can create %s", (template, name, creating, allowed) => {
    expect(canCreate(template, name, creating)).toBe(allowed);
  });

  it.each<[unknown, string]>([
    ["Directory already exists: /home/u/Thesis", "Directory already exists: /home/u/Thesis"],
    [new Error("boom"), "boom"],
    [{ message: "from an object" }, "from an object"],
    ["", ""],
    [42, "42"],
  ])("failure %j reads %j", (reason, text) => {
    expect(failureText(reason)).toBe(text);
  });
});

describe("avatarInitial", () => {
  it.each([
    ["ada lovelace", "A"],
    ["Émile", "É"],
    ["𝒜lice", "𝒜"],
    ["", "?"],
    [null, "?"],
    [undefined, "?"],
  ])("%j gives %s", (name, initial) => {
    expect(avatarInitial(name)).toBe(initial);
  });
});
