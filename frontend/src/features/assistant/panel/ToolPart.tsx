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

export function ToolPart({ view, approvals }: { view: ToolPartView; approvals: ApprovalHandlers }) {
  switch (view.kind) {
    case "approval":
      return (
        <ApprovalCard
          request={view.request}
          running={approvals.approvalsInFlight.has(view.request.approvalId)}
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
