import type { UIMessage } from "ai";
import { describe, expect, it } from "vitest";
import { PublishedChatState, type PublishedChat } from "./publishedChatState";

const message = (id: string, text: string): UIMessage => ({ id, role: "assistant", parts: [{ type: "text", text }] });

// The pane draws a message again only when its object changes, so a published
// change must give the changed message a new object and keep every other one.
describe("PublishedChatState", () => {
  it.each<[string, (state: PublishedChatState, streamed: UIMessage) => void]>([
    ["a streamed change of the last message", (state, streamed) => state.replaceMessage(1, streamed)],
    ["a new message", (state, streamed) => state.pushMessage(streamed)],
  ])("%s leaves the earlier messages' objects as they were", (_case, change) => {
    const published: PublishedChat[] = [];
    const state = new PublishedChatState((chat) => published.push(chat), 0);
    state.pushMessage(message("u", "question"));
    state.pushMessage(message("a", "Hel"));
    const before = state.messages;

    const streamed = message("a", "Hello");
    change(state, streamed);

    const after = published.at(-1)!.messages;
    expect(after[0]).toBe(before[0]);
    expect(after.at(-1)).not.toBe(streamed);
    expect(after.at(-1)).toEqual(streamed);
  });

  it("publishes a copy that the stream's later changes do not reach", () => {
    const published: PublishedChat[] = [];
    const state = new PublishedChatState((chat) => published.push(chat), 0);
    const streamed = message("a", "Hel");
    state.pushMessage(streamed);
    const shown = published.at(-1)!.messages[0];

    streamed.parts[0] = { type: "text", text: "Hello" };

    expect(shown.parts[0]).toEqual({ type: "text", text: "Hel" });
  });
});
