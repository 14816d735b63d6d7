import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { statusLineText, toolPartView, toolRowLabel, type MessagePartLike } from "./toolParts";

const part = (tool: string, input?: Record<string, unknown>, extra: Partial<MessagePartLike> = {}): MessagePartLike => ({
  type: `tool-${tool}`,
  state: "input-available",
  toolCallId: "call-1",
  input,
  ...extra,
});

describe("toolRowLabel", () => {
  it.each([
    ["searchPapers", { query: "graph neural nets" }, 'Searching: "graph neural nets"'],
    ["searchPapers", undefined, 'Searching: "..."'],
    ["matchPaper", { title: "Attention" }, 'Looking up: "Attention"'],
    ["matchPaper", {}, 'Looking up: "..."'],
    ["getRecommendations", {}, "Finding similar papers..."],
    ["getPaperDetails", {}, "Fetching paper details..."],
    ["getPaperReferences", {}, "Exploring references..."],
    ["getPaperCitations", {}, "Finding citing papers..."],
    ["getPapersBatch", {}, "Fetching paper batch..."],
    ["readFile", { path: "main.tex" }, "Reading: main.tex"],
    ["readFile", {}, "Reading: ..."],
    ["editFile", { path: "main.tex", old_string: "a", new_string: "b" }, "Editing main.tex"],
    ["editFile", { path: "main.tex", old_string: "", new_string: "b" }, "Appending to main.tex"],
    ["editFile", { new_string: "b" }, "Appending to ..."],
    ["editFile", { old_string: "a" }, "Editing ..."],
    ["listFiles", { path: "chapters" }, "Listing files: chapters"],
    ["listFiles", { path: "" }, "Listing files..."],
    ["listFiles", {}, "Listing files..."],
    ["compileProject", {}, "Compiling project..."],
    ["createFile", { path: "intro.tex" }, "Creating: intro.tex"],
    ["createFile", {}, "Creating: ..."],
    ["deleteFile", { path: "old.tex" }, "Deleting: old.tex"],
    ["deleteFile", undefined, "Deleting: ..."],
    ["webSearch", { query: "LaTeX tables" }, 'Web search: "LaTeX tables"'],
    ["webSearch", { query: 42 }, 'Web search: "..."'],
    ["summarize", { path: "x" }, "summarize"],
  ])("%s %j", (tool, input, expected) => {
    expect(toolRowLabel(part(tool, input))).toBe(expected);
  });
});

describe("toolPartView", () => {
  const approval = { id: "ap-1" };

  it.each([
    ["editFile", { path: "a.tex", old_string: "x", new_string: "y" }],
    ["createFile", { path: "b.tex", content: "hello" }],
    ["deleteFile", { path: "c.tex" }],
  ])("%s waiting for approval gets its card with the input as held", (tool, input) => {
    expect(toolPartView(part(tool, input, { state: "approval-requested", approval }))).toEqual({
      kind: "approval",
      request: { toolName: tool, input, toolCallId: "call-1", approvalId: "ap-1" },
    });
  });

  it.each([
    ["no approval id", { state: "approval-requested", approval: { id: "" } }],
    ["no toolCallId", { state: "approval-requested", approval, toolCallId: "" }],
  ])("editFile waiting for approval with %s falls back to a progress row", (_case, extra) => {
    expect(toolPartView(part("editFile", { path: "a.tex", old_string: "x" }, extra))).toEqual({
      kind: "row",
      toolName: "editFile",
      label: "Editing a.tex",
      state: "approval-requested",
    });
  });

  it.each([
    ["denied deletion", "deleteFile", { state: "output-denied", approval: { id: "a", approved: false, reason: "User denied file deletion" } }, "ban", "Delete denied: c.tex"],
    ["failed deletion", "deleteFile", { state: "output-error", errorText: "Failed to delete file" }, "alert", "Delete failed (c.tex): Failed to delete file"],
    ["denied creation", "createFile", { state: "output-denied", approval: { id: "a", approved: false, reason: "User denied file creation" } }, "ban", "Create denied: c.tex"],
    ["denial without a reason", "createFile", { state: "output-denied", approval: { id: "a", approved: false } }, "alert", "Create failed (c.tex): Operation failed"],
    ["error text before reason", "createFile", { state: "output-error", errorText: "Failed to create file", approval: { id: "a", reason: "was denied" } }, "alert", "Create failed (c.tex): Failed to create file"],
    ["created", "createFile", { state: "output-available", output: "Successfully created c.tex" }, "check", "Created c.tex"],
    ["deleted", "deleteFile", { state: "output-available" }, "check", "Deleted c.tex"],
    ["edit refused by the user", "editFile", { state: "output-denied", approval: { id: "a", approved: false, reason: "User denied the edit" } }, "ban", "Edit denied: c.tex"],
    ["edit target missing", "editFile", { state: "output-error", errorText: "Target text not found in file" }, "alert", "Edit failed (c.tex): Target text not found in file"],
    ["edit denied for another reason", "editFile", { state: "output-denied", approval: { id: "a", approved: false, reason: "denied by policy" } }, "alert", "Edit failed (c.tex): denied by policy"],
    ["edit failure without text", "editFile", { state: "output-error" }, "alert", "Edit failed (c.tex): Edit failed"],
    ["edited", "editFile", { state: "output-available" }, "check", "Edited c.tex"],
  ])("%s", (_case, tool, extra, icon, text) => {
    expect(toolPartView(part(tool, { path: "c.tex" }, extra as Partial<MessagePartLike>))).toEqual({ kind: "result", icon, text });
  });

  it.each([
    ["a change tool still running", "deleteFile", "approval-responded", "Deleting: c.tex"],
    ["a change tool whose input streams", "createFile", "input-streaming", "Creating: c.tex"],
    ["a service tool that failed", "searchPapers", "output-error", 'Searching: "..."'],
    ["a client tool that ran", "readFile", "output-available", "Reading: c.tex"],
  ])("%s gets a progress row", (_case, tool, state, label) => {
    expect(toolPartView(part(tool, { path: "c.tex" }, { state }))).toEqual({ kind: "row", toolName: tool, label, state });
  });

  it.each([
    [{ type: "text", text: "hi" }],
    [{ type: "dynamic-tool", state: "input-available", toolCallId: "x", input: {} }],
    [{ type: "step-start" }],
    [{ type: "reasoning", text: "..." }],
  ])("%j shows nothing", (other) => {
    expect(toolPartView(other)).toBeNull();
  });
});

describe("statusLineText", () => {
  const message = (role: UIMessage["role"], parts: MessagePartLike[]): UIMessage => ({ id: role, role, parts: parts as UIMessage["parts"] });
  const text = { type: "text", text: "Let me look." };

  it.each([
    ["no conversation", [], "Thinking…"],
    ["only the user's message", [message("user", [text])], "Thinking…"],
    ["an assistant message without tools", [message("assistant", [text])], "Thinking…"],
    ["a compile waiting for its result", [message("assistant", [part("compileProject", {}), text])], "Compiling project..."],
    ["an approval pending", [message("assistant", [part("editFile", { path: "a.tex" }, { state: "approval-requested", approval: { id: "a" } })])], "Waiting for approval…"],
    [
      "the newest tool part decides, even when done",
      [message("assistant", [part("readFile", { path: "a.tex" }), part("compileProject", {}, { state: "output-available" })])],
      "Thinking…",
    ],
    ["a tool still streaming its input", [message("assistant", [part("readFile", { path: "a.tex" }, { state: "input-streaming" })])], "Thinking…"],
    [
      "the last assistant message even when the user spoke after it",
      [message("assistant", [part("readFile", { path: "a.tex" })]), message("user", [text])],
      "Reading: a.tex",
    ],
    [
      "an earlier assistant message does not count",
      [message("assistant", [part("readFile", { path: "a.tex" })]), message("user", [text]), message("assistant", [text])],
      "Thinking…",
    ],
    ["dynamic tools are passed over", [message("assistant", [part("readFile", { path: "a.tex" }), { type: "dynamic-tool", state: "output-available" }])], "Reading: a.tex"],
  ])("%s", (_case, messages, expected) => {
    expect(statusLineText(messages as UIMessage[])).toBe(expected);
  });
});
