import {
  isToolUIPart,
  lastAssistantMessageIsCompleteWithApprovalResponses,
  lastAssistantMessageIsCompleteWithToolCalls,
  type UIMessage,
} from "ai";

/**
 * Whether the conversation goes back to the service by itself: every client
 * call of the last step has its result, or the user has answered an approval
 * and the other calls are finished.
 *
 * `calledAgain` names calls that the last step made with an id an earlier step of the same message
 * had used: the chat client keeps such a call in its first place, before the last step, where
 * the rule would not see it. It counts as the last step's own.
 */
export function shouldResend({ messages }: { messages: UIMessage[] }, calledAgain: ReadonlySet<string> = new Set()): boolean {
  const seen = calledAgain.size === 0 ? messages : withCallsLast(messages, calledAgain);
  return (
    lastAssistantMessageIsCompleteWithToolCalls({ messages: seen }) ||
    lastAssistantMessageIsCompleteWithApprovalResponses({ messages: seen })
  );
}

function withCallsLast(messages: UIMessage[], calls: ReadonlySet<string>): UIMessage[] {
  const last = messages[messages.length - 1];
  if (!last) return messages;
  const moved = (part: UIMessage["parts"][number]) => isToolUIPart(part) && calls.has(part.toolCallId);
  const parts = [...last.parts.filter((part) => !moved(part)), ...last.parts.filter(moved)];
  return [...messages.slice(0, -1), { ...last, parts }];
}
