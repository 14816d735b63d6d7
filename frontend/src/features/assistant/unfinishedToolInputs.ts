import { isToolUIPart, type UIMessage } from "ai";
import { INCOMPLETE_REPLY } from "./completeReplyTransport";

/**
 * The message with every call whose arguments were still arriving when its reply ended turned
 * into a failure; null when it has none. Such a call never gets the rest of its arguments: left
 * as it is, it would look busy for good and hold back the re-send of the calls beside it.
 */
export function withUnfinishedInputsFailed(message: UIMessage | undefined): UIMessage | null {
  if (!message?.parts.some((part) => isToolUIPart(part) && part.state === "input-streaming")) return null;
  return {
    ...message,
    parts: message.parts.map((part) =>
      isToolUIPart(part) && part.state === "input-streaming"
        ? ({ ...part, state: "output-error", errorText: INCOMPLETE_REPLY } as UIMessage["parts"][number])
        : part,
    ),
  };
}
