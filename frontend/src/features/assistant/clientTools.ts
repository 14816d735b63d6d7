import { getToolName, isToolUIPart, type UIMessage } from "ai";
import { compileLatex } from "../../api/compile";
import { readDirectory, readFile } from "../../api/files";
import { Channel } from "../../api/shell";
import type { CompileEvent } from "../../api/types";
import type { AgentChatInputs, ToolResult } from "./agentInputs";
import { projectEntryPath } from "./projectEntryPath";
import { inputText, type ToolInput } from "./toolInput";
import { flattenFileTree, isReportedCompileLine } from "./toolOutputs";

/** The tools the client runs as soon as their input is complete, without asking. */
export const IMMEDIATE_TOOLS = new Set(["readFile", "listFiles", "compileProject"]);

/** Every tool the client answers for; the service runs all others itself. */
export const CLIENT_TOOLS = new Set([...IMMEDIATE_TOOLS, "editFile", "createFile", "deleteFile"]);

export interface ClientToolDeps {
  /** Waits until no other compile uses the build folder; the returned function frees it. */
  acquireBuildFolder(): Promise<() => void>;
}

async function runReadFile(input: ToolInput, projectRoot: string) {
  const path = inputText(input, "path");
  const failed = { state: "output-error", errorText: `Could not read file: ${path}` } as const;
  const joined = await projectEntryPath(projectRoot, path);
  if (joined === null) return failed;
  try {
    return { output: await readFile({ path: joined }) };
  } catch {
    return failed;
  }
}

async function runListFiles(input: ToolInput, projectRoot: string) {
  const path = inputText(input, "path");
  const failed = {
    state: "output-error",
    errorText: `Could not list directory: ${path === "" ? "project root" : path}`,
  } as const;
  const joined = path === "" ? projectRoot : await projectEntryPath(projectRoot, path);
  if (joined === null) return failed;
  try {
    const tree = await readDirectory({ path: joined });
    return { output: JSON.stringify(flattenFileTree(tree, path)) };
  } catch {
    return failed;
  }
}

type Outcome = Pick<ToolResult, "output" | "state" | "errorText">;

function runCompileProject(inputs: AgentChatInputs, projectRoot: string, deps: ClientToolDeps): Promise<Outcome> {
  const { mainFile, engine, texlivePath } = inputs;
  if (!mainFile) return Promise.resolve({ state: "output-error", errorText: "No main file set for compilation" });
  return new Promise<Outcome>((resolve) => {
    void deps.acquireBuildFolder().then((release) => {
      const reported: string[] = [];
      const finish = (outcome: Outcome) => {
        onEvent.close();
        release();
        resolve(outcome);
      };
      const onEvent = new Channel<CompileEvent>((event) => {
        switch (event.type) {
          case "StdoutLine":
          case "StderrLine":
            if (event.line && isReportedCompileLine(event.line)) reported.push(event.line);
            return;
          case "Finished":
            return finish({ output: JSON.stringify({ success: event.success ?? false, errors: reported }) });
          case "Error":
            return finish({ state: "output-error", errorText: event.message || "Compilation failed to start" });
        }
      });
      compileLatex({ projectRoot, mainFile, engine, texlivePath: texlivePath ?? null, onEvent }).catch(() =>
        finish({ state: "output-error", errorText: "Failed to start compilation" }),
      );
    });
  });
}

/** Runs one immediate tool; every failure is a result, never a thrown error. */
export async function runClientTool(
  toolName: string,
  input: ToolInput,
  inputs: AgentChatInputs,
  projectRoot: string,
  deps: ClientToolDeps,
): Promise<Outcome> {
  switch (toolName) {
    case "readFile":
      return runReadFile(input, projectRoot);
    case "listFiles":
      return runListFiles(input, projectRoot);
    default:
      return runCompileProject(inputs, projectRoot, deps);
  }
}

export interface PendingToolCall {
  toolName: string;
  toolCallId: string;
  input: ToolInput;
}

/** The immediate tool calls of the assistant's messages that are ready and not yet started. */
export function pendingClientToolCalls(messages: readonly UIMessage[], handled: ReadonlySet<string>): PendingToolCall[] {
  const pending: PendingToolCall[] = [];
  for (const message of messages) {
    if (message.role !== "assistant") continue;
    for (const part of message.parts) {
      if (!isToolUIPart(part) || part.state !== "input-available" || !part.toolCallId) continue;
      const toolName = getToolName(part);
      if (!IMMEDIATE_TOOLS.has(toolName) || handled.has(part.toolCallId)) continue;
      pending.push({ toolName, toolCallId: part.toolCallId, input: (part.input ?? {}) as ToolInput });
    }
  }
  return pending;
}
