import { describe, expect, it } from "vitest";
import { isSendKey } from "./sendKey";

describe("isSendKey", () => {
  it.each([
    ["Enter", { key: "Enter", shiftKey: false, isComposing: false, keyCode: 13 }, true],
    ["Shift+Enter", { key: "Enter", shiftKey: true, isComposing: false, keyCode: 13 }, false],
    ["Enter while composing", { key: "Enter", shiftKey: false, isComposing: true, keyCode: 13 }, false],
    ["Enter ending a composition (keyCode 229)", { key: "Enter", shiftKey: false, isComposing: false, keyCode: 229 }, false],
    ["another key", { key: "a", shiftKey: false, isComposing: false, keyCode: 65 }, false],
  ])("%s", (_case, event, expected) => {
    expect(isSendKey(event)).toBe(expected);
  });
});
