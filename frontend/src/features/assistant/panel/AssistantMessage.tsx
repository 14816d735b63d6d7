import type { UIMessage } from "ai";
import { lazy, memo, Suspense } from "react";
import { toolPartView } from "./toolParts";
import { ToolPart, type ApprovalHandlers } from "./ToolPart";

// The markdown renderer and its highlighter load when the pane opens, not with
// the page: loaded with the first answer instead, their start held the page
// while that answer was already streaming in.
export const loadMarkdownRenderer = () => import("./AgentMarkdown");
const AgentMarkdown = lazy(loadMarkdownRenderer);

export function MarkdownText({ text, busy }: { text: string; busy: boolean }) {
  return (
    <Suspense fallback={<p className="text-[13px] leading-[1.6] whitespace-pre-wrap">{text}</p>}>
      <AgentMarkdown text={text} busy={busy} />
    </Suspense>
  );
}

// A message is drawn again only when it changes: the stream replaces only the
// last one, so the earlier messages of a long conversation are left alone.
export const AssistantMessage = memo(function AssistantMessage({
  message,
  busy,
  last,
  approvals,
}: {
  message: UIMessage;
  busy: boolean;
  /** The conversation's last message. */
  last: boolean;
  approvals: ApprovalHandlers;
}) {
  return (
    <div className="flex min-w-0 flex-col gap-1.5">
      {message.parts.map((part, index) => {
        if (part.type === "text") {
          return part.text.trim() === "" ? null : <MarkdownText key={index} text={part.text} busy={busy} />;
        }
        const view = toolPartView(part);
        return view ? <ToolPart key={index} view={view} approvals={approvals} inLastMessage={last} /> : null;
      })}
    </div>
  );
});

export const UserMessage = memo(function UserMessage({ message }: { message: UIMessage }) {
  const text = message.parts.map((part) => (part.type === "text" ? part.text : "")).join("");
  return (
    <div className="mb-3 flex justify-end">
      <div className="max-w-[85%] rounded-lg bg-primary px-3 py-2 text-[13px] break-words whitespace-pre-wrap text-primary-foreground">
        {text}
      </div>
    </div>
  );
});
