import { ApprovalCard } from "./ApprovalCards";
import type { ApprovalRequest } from "./panelTypes";
import type { ToolPartView } from "./toolParts";
import { ResultRow, ToolRow } from "./ToolRow";

/** What the cards need from the conversation's owner. */
export interface ApprovalHandlers {
  approvalsInFlight: ReadonlySet<string>;
  onApprove(request: ApprovalRequest): void;
  onDeny(request: ApprovalRequest): void;
}

/** `inLastMessage`: whether the part belongs to the conversation's last message, the only one whose approvals can be answered. */
export function ToolPart({ view, approvals, inLastMessage }: { view: ToolPartView; approvals: ApprovalHandlers; inLastMessage: boolean }) {
  switch (view.kind) {
    case "approval":
      return (
        <ApprovalCard
          request={view.request}
          running={approvals.approvalsInFlight.has(view.request.approvalId)}
          dropped={!inLastMessage}
          onApprove={approvals.onApprove}
          onDeny={approvals.onDeny}
        />
      );
    case "result":
      return <ResultRow icon={view.icon} text={view.text} />;
    case "row":
      return <ToolRow toolName={view.toolName} label={view.label} state={view.state} />;
  }
}
