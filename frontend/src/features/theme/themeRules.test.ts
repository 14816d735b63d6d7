import { describe, expect, it } from "vitest";
import { applyThemeClass, parseThemeChoice, resolveTheme, type ResolvedTheme, type ThemeChoice } from "./themeRules";

describe("parseThemeChoice", () => {
  it.each([
    [null, "dark"],
    [undefined, "dark"],
    ["", "dark"],
    ["light", "light"],
    ["dark", "dark"],
    ["system", "system"],
    ["Light", "dark"],
    ["solarized", "dark"],
  ] as const)("%j reads as %s", (stored, choice) => {
    expect(parseThemeChoice(stored)).toBe(choice);
  });
});

describe("resolveTheme", () => {
  it.each<[ThemeChoice, boolean, ResolvedTheme]>([
    ["light", true, "light"],
    ["light", false, "light"],
    ["dark", true, "dark"],
    ["dark", false, "dark"],
    ["system", true, "dark"],
    ["system", false, "light"],
  ])("%s with a dark system preference %s resolves to %s", (choice, systemDark, resolved) => {
    expect(resolveTheme(choice, systemDark)).toBe(resolved);
  });
});

describe("applyThemeClass", () => {
  function fakeRoot(initial: string[]) {
    const classes = new Set(initial);
    return {
      classes,
      classList: {
        add: (...names: string[]) => names.forEach((n) => classes.add(n)),
        remove: (...names: string[]) => names.forEach((n) => classes.delete(n)),
      } as unknown as DOMTokenList,
    };
  }

  it.each<[string[], ResolvedTheme, string[]]>([
    [[], "dark", ["dark"]],
    [["light"], "dark", ["dark"]],
    [["dark", "light", "other"], "light", ["other", "light"]],
  ])("from %j to %s leaves %j", (initial, resolved, expected) => {
    const root = fakeRoot(initial);
    applyThemeClass(root, resolved);
    expect([...root.classes].sort()).toEqual([...expected].sort());
  });
});
