import type { UIMessage } from "ai";
import { CircleAlert } from "lucide-react";
import { useEffect, useRef } from "react";
import { AssistantMessage, UserMessage } from "./AssistantMessage";
import type { ApprovalHandlers } from "./ToolPart";

interface MessageListProps {
  messages: UIMessage[];
  busy: boolean;
  error: Error | undefined;
  approvals: ApprovalHandlers;
}

/** The conversation, kept scrolled to its newest line as the reply streams in. */
export function MessageList({ messages, busy, error, approvals }: MessageListProps) {
  const scroller = useRef<HTMLDivElement>(null);
  // Set in the next frame, before its layout, rather than right after the
  // drawing: reading the height there forced a layout of the whole scroller
  // within the drawing's task, and the frame that followed at once did its own
  // work on top. Changes that come before that frame are followed once.
  useEffect(() => {
    const element = scroller.current;
    if (!element) return;
    const frame = requestAnimationFrame(() => {
      element.scrollTop = element.scrollHeight;
    });
    return () => cancelAnimationFrame(frame);
  }, [messages, error]);

  return (
    <div ref={scroller} className="h-full overflow-y-auto">
      {/* A layer of its own: following the growing answer then moves the
          layer instead of painting the whole view again in every frame. */}
      <div className="flex min-w-0 flex-col gap-4 p-4 will-change-transform">
        {messages.map((message, index) => {
          if (message.role === "user") return <UserMessage key={message.id} message={message} />;
          if (message.role === "assistant") {
            const last = index === messages.length - 1;
            return <AssistantMessage key={message.id} message={message} busy={busy} last={last} approvals={approvals} />;
          }
          return null;
        })}
        {error && (
          <div data-testid="agent-error" className="flex items-center gap-2 py-1 text-xs text-red-500">
            <CircleAlert className="size-3 shrink-0" />
            <span className="min-w-0 break-words">{error.message}</span>
          </div>
        )}
      </div>
    </div>
  );
}
