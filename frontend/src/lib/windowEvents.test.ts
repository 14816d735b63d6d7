import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { onGotoLine, onOpenFile, onSyncToPdf, sendGotoLine, sendOpenFile, sendSyncToPdf } from "./windowEvents";

beforeEach(() => {
  vi.stubGlobal("window", new EventTarget());
});

afterEach(() => {
  vi.unstubAllGlobals();
});

describe("window events", () => {
  it.each([
    ["lumeno:open-file", () => sendOpenFile("/p/a.tex"), { path: "/p/a.tex" }],
    ["lumeno:goto-line", () => sendGotoLine(12), { line: 12 }],
    ["lumeno:goto-line", () => sendGotoLine(12, "/p/a.tex"), { line: 12, path: "/p/a.tex" }],
  ])("%s carries its detail", (name, send, detail) => {
    const received: unknown[] = [];
    window.addEventListener(name, (event) => received.push((event as CustomEvent).detail));
    send();
    expect(received).toEqual([detail]);
  });

  it("sync-to-pdf carries exactly the seven result fields", () => {
    const received: unknown[] = [];
    onSyncToPdf((detail) => received.push(detail));
    const result = { page: 2, x: 1, y: 2, h: 3, v: 4, width: 5, height: 6, extra: "no" };
    sendSyncToPdf(result);
    expect(received).toEqual([{ page: 2, x: 1, y: 2, h: 3, v: 4, width: 5, height: 6 }]);
  });

  it("listeners stop after unlisten and read a missing detail as empty", () => {
    const received: unknown[] = [];
    const unlisten = onGotoLine((detail) => received.push(detail));
    window.dispatchEvent(new CustomEvent("lumeno:goto-line"));
    unlisten();
    sendGotoLine(3);
    expect(received).toEqual([{}]);
  });

  it("keeps the three events apart", () => {
    const opened: unknown[] = [];
    onOpenFile((detail) => opened.push(detail));
    sendGotoLine(3);
    sendSyncToPdf({ page: 1, x: 0, y: 0, h: 0, v: 0, width: 0, height: 0 });
    expect(opened).toEqual([]);
  });
});
