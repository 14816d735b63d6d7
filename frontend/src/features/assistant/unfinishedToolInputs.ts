import { getToolName, isToolUIPart, type UIMessage } from "ai";
import { CLIENT_TOOLS } from "./clientTools";
import { INCOMPLETE_REPLY } from "./completeReplyTransport";
import { shouldResend } from "./resendRule";

type MessagePart = UIMessage["parts"][number];

const ENDED_STATES = new Set(["output-available", "output-error", "output-denied"]);

function isServiceCallWaiting(part: MessagePart): boolean {
  return isToolUIPart(part) && part.state === "input-available" && !CLIENT_TOOLS.has(getToolName(part));
}

/**
 * Whether a later reply may still continue the message: the re-send follows at once, or a client
 * call (run, or waiting for its approval) will record a result and bring it about.
 */
function mayBeContinued(message: UIMessage, replyFailed: boolean): boolean {
  const clientCallOpen = message.parts.some(
    (part) => isToolUIPart(part) && CLIENT_TOOLS.has(getToolName(part)) && !ENDED_STATES.has(part.state),
  );
  return clientCallOpen || (!replyFailed && shouldResend({ messages: [message] }));
}

function failed(message: UIMessage, isUnfinished: (part: MessagePart) => boolean): UIMessage {
  return {
    ...message,
    parts: message.parts.map((part) =>
      isUnfinished(part) ? ({ ...part, state: "output-error", errorText: INCOMPLETE_REPLY } as MessagePart) : part,
    ),
  };
}

/**
 * The message with every call that its ended reply left without a way to finish turned into a
 * failure; null when it has none. Left as it is, such a call would look busy for good.
 * - Arguments still arriving never get the rest.
 * - A call the service runs gets its result from the service only in a reply that continues this
 *   message. One not flagged as run by the provider holds back the re-send while it waits, so no
 *   such reply can come. A flagged one is left out of the re-send rule: it fails only when no
 *   re-send can follow any more.
 */
export function withUnfinishedInputsFailed(message: UIMessage | undefined, replyFailed: boolean): UIMessage | null {
  if (!message) return null;
  const blocking = (part: MessagePart) =>
    isToolUIPart(part) && (part.state === "input-streaming" || (isServiceCallWaiting(part) && !part.providerExecuted));
  const settled = message.parts.some(blocking) ? failed(message, blocking) : message;
  const ended = settled.parts.some(isServiceCallWaiting) && !mayBeContinued(settled, replyFailed)
    ? failed(settled, isServiceCallWaiting)
    : settled;
  return ended === message ? null : ended;
}
