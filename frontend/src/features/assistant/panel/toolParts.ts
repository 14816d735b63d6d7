import type { UIMessage } from "ai";
import type { ApprovalRequest } from "./panelTypes";

/** Any part of a message, seen through the fields a tool part may carry. */
export interface MessagePartLike {
  type: string;
  state?: string;
  input?: unknown;
  toolCallId?: string;
  errorText?: string;
  approval?: { id?: string; approved?: boolean; reason?: string };
}

const TOOL_PREFIX = "tool-";

/** Only "tool-" parts are the panel's: dynamic tools and every other part show nothing. */
export function isPanelToolPart(part: MessagePartLike): boolean {
  return part.type.startsWith(TOOL_PREFIX);
}

export function toolNameOf(part: MessagePartLike): string {
  return part.type.slice(TOOL_PREFIX.length);
}

/** The input as an object: while it streams it may still be missing or partial. */
export function inputOf(part: MessagePartLike): Record<string, unknown> {
  const input = part.input;
  return typeof input === "object" && input !== null && !Array.isArray(input) ? (input as Record<string, unknown>) : {};
}

function textField(input: Record<string, unknown>, key: string): string | undefined {
  const value = input[key];
  return typeof value === "string" ? value : undefined;
}

const ABSENT = "...";

export function toolRowLabel(part: MessagePartLike): string {
  const name = toolNameOf(part);
  const input = inputOf(part);
  const path = textField(input, "path");
  const quoted = (key: string) => `"${textField(input, key) ?? ABSENT}"`;
  switch (name) {
    case "searchPapers":
      return `Searching: ${quoted("query")}`;
    case "matchPaper":
      return `Looking up: ${quoted("title")}`;
    case "getRecommendations":
      return "Finding similar papers...";
    case "getPaperDetails":
      return "Fetching paper details...";
    case "getPaperReferences":
      return "Exploring references...";
    case "getPaperCitations":
      return "Finding citing papers...";
    case "getPapersBatch":
      return "Fetching paper batch...";
    case "readFile":
      return `Reading: ${path ?? ABSENT}`;
    case "editFile":
      return `${textField(input, "old_string") ? "Editing" : "Appending to"} ${path ?? ABSENT}`;
    case "listFiles":
      return path ? `Listing files: ${path}` : "Listing files...";
    case "compileProject":
      return "Compiling project...";
    case "createFile":
      return `Creating: ${path ?? ABSENT}`;
    case "deleteFile":
      return `Deleting: ${path ?? ABSENT}`;
    case "webSearch":
      return `Web search: ${quoted("query")}`;
    default:
      return name;
  }
}

export type ResultIcon = "ban" | "alert" | "check";

/** How one tool part is drawn: an approval card, a result row or a progress row. */
export type ToolPartView =
  | { kind: "approval"; request: ApprovalRequest }
  | { kind: "result"; icon: ResultIcon; text: string }
  | { kind: "row"; toolName: string; label: string; state: string };

const APPROVAL_TOOLS: readonly ApprovalRequest["toolName"][] = ["editFile", "createFile", "deleteFile"];

function approvalTool(name: string): ApprovalRequest["toolName"] | undefined {
  return APPROVAL_TOOLS.find((tool) => tool === name);
}

function isEnded(state: string | undefined): boolean {
  return state === "output-denied" || state === "output-error";
}

/** The reason a call did not happen: the failure text, else the refusal's reason. */
function reasonOf(part: MessagePartLike, fallback: string): string {
  return part.errorText || part.approval?.reason || fallback;
}

function fileResult(part: MessagePartLike, tool: "createFile" | "deleteFile", path: string): ToolPartView | undefined {
  const verb = tool === "createFile" ? "Create" : "Delete";
  if (isEnded(part.state)) {
    const reason = reasonOf(part, "Operation failed");
    if (reason.includes("denied")) return { kind: "result", icon: "ban", text: `${verb} denied: ${path}` };
    return { kind: "result", icon: "alert", text: `${verb} failed (${path}): ${reason}` };
  }
  if (part.state === "output-available") {
    return { kind: "result", icon: "check", text: `${tool === "createFile" ? "Created" : "Deleted"} ${path}` };
  }
  return undefined;
}

function editResult(part: MessagePartLike, path: string): ToolPartView | undefined {
  if (isEnded(part.state)) {
    const reason = reasonOf(part, "Edit failed");
    if (reason === "User denied the edit") return { kind: "result", icon: "ban", text: `Edit denied: ${path}` };
    return { kind: "result", icon: "alert", text: `Edit failed (${path}): ${reason}` };
  }
  if (part.state === "output-available") return { kind: "result", icon: "check", text: `Edited ${path}` };
  return undefined;
}

/** Chooses the view of a tool part; null for parts the panel does not show. */
export function toolPartView(part: MessagePartLike): ToolPartView | null {
  if (!isPanelToolPart(part)) return null;
  const name = toolNameOf(part);
  const tool = approvalTool(name);
  const approvalId = part.approval?.id;
  if (tool && part.state === "approval-requested" && part.toolCallId && approvalId) {
    return { kind: "approval", request: { toolName: tool, input: inputOf(part), toolCallId: part.toolCallId, approvalId } };
  }
  const path = textField(inputOf(part), "path") ?? "";
  const result =
    tool === "createFile" || tool === "deleteFile" ? fileResult(part, tool, path) : tool === "editFile" ? editResult(part, path) : undefined;
  return result ?? { kind: "row", toolName: name, label: toolRowLabel(part), state: part.state ?? "" };
}

/**
 * The busy line's text: the newest tool call of the assistant's last message
 * that is waiting on something says what; otherwise the model is thinking.
 */
export function statusLineText(messages: readonly UIMessage[]): string {
  const last = [...messages].reverse().find((message) => message.role === "assistant");
  const parts: readonly MessagePartLike[] = last?.parts ?? [];
  for (let index = parts.length - 1; index >= 0; index -= 1) {
    const part = parts[index];
    if (!isPanelToolPart(part)) continue;
    if (part.state === "input-available") return toolRowLabel(part);
    if (part.state === "approval-requested") return "Waiting for approval…";
    break;
  }
  return "Thinking…";
}
