import type { ChatStatus, UIMessage } from "ai";
import type { ApprovalRequest } from "../approvalActions";

export type { ApprovalRequest };

export interface AgentPanelProps {
  messages: UIMessage[];
  status: ChatStatus;
  error: Error | undefined;
  sendMessage(message: { text: string }): void;
  clearChat(): void;
  projectRoot: string;
  model: string;
  onClose(): void;
  onModelChange(id: string): void;
  /** Approval ids whose action is running: their cards show a spinner and take no second answer. */
  approvalsInFlight: ReadonlySet<string>;
  onApprove(request: ApprovalRequest): void;
  onDeny(request: ApprovalRequest): void;
}

/** The assistant is busy from the moment a request goes out until its reply has ended. */
export function isBusy(status: ChatStatus): boolean {
  return status === "submitted" || status === "streaming";
}
