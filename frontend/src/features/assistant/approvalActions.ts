import { deleteEntry, readFile, writeFile } from "../../api/files";
import { isMissingFile } from "../../lib/missingFile";
import type { ToolResult } from "./agentInputs";
import { editedText } from "./editText";
import { projectEntryPath } from "./projectEntryPath";
import { inputText, type ToolInput } from "./toolInput";

/** One call of a tool that changes the project, as its approval card shows it. */
export interface ApprovalRequest {
  toolName: "editFile" | "createFile" | "deleteFile";
  input: ToolInput;
  toolCallId: string;
  approvalId: string;
}

export interface ApprovalAnswer {
  id: string;
  approved: boolean;
  reason?: string;
}

/** How an action reports back into the conversation, and the workspace's hooks it calls. */
export interface ApprovalContext {
  projectRoot: string;
  /** Whether the call was made while `projectRoot` was open; a call made for another project changes nothing. */
  madeForProject: boolean;
  answerApproval(answer: ApprovalAnswer): Promise<void>;
  recordToolResult(result: ToolResult): Promise<void>;
  /** Before a file is written: an open tab's unsaved edits go to it first. */
  beforeFileChanged(path: string): Promise<void>;
  onFileEdited(path: string): void | Promise<void>;
  onFileDeleted(path: string): void | Promise<void>;
}

const DENIAL_REASONS: Record<ApprovalRequest["toolName"], string> = {
  editFile: "User denied the edit",
  createFile: "User denied file creation",
  deleteFile: "User denied file deletion",
};

const FAILURE_TEXTS: Record<ApprovalRequest["toolName"], string> = {
  editFile: "Failed to write file",
  createFile: "Failed to create file",
  deleteFile: "Failed to delete file",
};

const SUCCESS_TEXTS: Record<ApprovalRequest["toolName"], string> = {
  editFile: "Successfully edited ",
  createFile: "Successfully created ",
  deleteFile: "Successfully deleted ",
};

class ActionFailed extends Error {
  constructor(readonly errorText: string) {
    super(errorText);
  }
}

async function currentText(path: string): Promise<string> {
  try {
    return await readFile({ path });
  } catch (reason) {
    // Nothing there counts as the empty text (the edit creates it); any other failure must not
    // lead to the file being overwritten.
    if (isMissingFile(reason)) return "";
    throw new ActionFailed(FAILURE_TEXTS.editFile);
  }
}

/** Carries out the approved change; throws ActionFailed with the text to record. */
async function applyChange(request: ApprovalRequest, context: ApprovalContext): Promise<void> {
  const { toolName, input } = request;
  const joined = await projectEntryPath(context.projectRoot, inputText(input, "path"), { requireEntry: toolName !== "createFile" });
  const fail = () => new ActionFailed(FAILURE_TEXTS[toolName]);
  if (joined === null || !context.madeForProject) throw fail();
  try {
    switch (toolName) {
      case "editFile": {
        // The change applies to the text the user sees: edits not saved yet would otherwise be
        // missing from it, and the tab's next save would write the change away again.
        await context.beforeFileChanged(joined);
        const edit = editedText(await currentText(joined), inputText(input, "old_string"), inputText(input, "new_string"));
        if (!edit.ok) throw new ActionFailed("Target text not found in file");
        await writeFile({ path: joined, content: edit.text });
        await context.onFileEdited(joined);
        return;
      }
      case "createFile":
        // Saved first, the tab holds no unsaved edits and takes the new text when it is reloaded;
        // the text it had stays in its undo history.
        await context.beforeFileChanged(joined);
        await writeFile({ path: joined, content: inputText(input, "content") });
        await context.onFileEdited(joined);
        return;
      case "deleteFile":
        await deleteEntry({ path: joined });
        await context.onFileDeleted(joined);
        return;
    }
  } catch (reason) {
    throw reason instanceof ActionFailed ? reason : fail();
  }
}

/**
 * Runs the approved call: the change, then the approval answered as approved,
 * then the result. The approval is answered whether or not the change worked.
 */
export async function applyApprovedAction(request: ApprovalRequest, context: ApprovalContext): Promise<void> {
  let result: Pick<ToolResult, "output" | "state" | "errorText">;
  try {
    await applyChange(request, context);
    result = { output: SUCCESS_TEXTS[request.toolName] + inputText(request.input, "path") };
  } catch (reason) {
    result = { state: "output-error", errorText: (reason as ActionFailed).errorText ?? FAILURE_TEXTS[request.toolName] };
  }
  await context.answerApproval({ id: request.approvalId, approved: true });
  await context.recordToolResult({ tool: request.toolName, toolCallId: request.toolCallId, ...result });
}

/** The user refused: the service hears the refusal and records the call as denied. */
export function denyAction(request: ApprovalRequest, context: Pick<ApprovalContext, "answerApproval">): Promise<void> {
  return context.answerApproval({ id: request.approvalId, approved: false, reason: DENIAL_REASONS[request.toolName] });
}
