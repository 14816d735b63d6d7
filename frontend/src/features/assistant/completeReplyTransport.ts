import { DefaultChatTransport, type UIMessage, type UIMessageChunk } from "ai";

export const INCOMPLETE_REPLY = "The reply ended before it was complete.";

const CLOSING_CHUNKS = new Set(["finish", "abort", "error"]);

type SendOptions = Parameters<DefaultChatTransport<UIMessage>["sendMessages"]>[0];

/**
 * The chat transport, with two checks added:
 * - a reply whose stream stops before its closing chunk fails. The web view
 *   reports a connection dropped in the middle of a chunked body as a normal
 *   end, which would leave a cut answer looking finished;
 * - a reply that continues the assistant's last message keeps that message's
 *   id. The chat client tells a continuation from a new message by the id
 *   alone, so an id of the reply's own would show the earlier parts twice and
 *   send them twice with the next request.
 */
export class CompleteReplyTransport extends DefaultChatTransport<UIMessage> {
  override async sendMessages(options: SendOptions): Promise<ReadableStream<UIMessageChunk>> {
    const stream = await super.sendMessages(options);
    const last = options.messages.at(-1);
    return last?.role === "assistant" ? stream.pipeThrough(keepingMessageId(last.id)) : stream;
  }

  protected override processResponseStream(stream: ReadableStream<Uint8Array>): ReadableStream<UIMessageChunk> {
    let closed = false;
    return super.processResponseStream(stream).pipeThrough(
      new TransformStream<UIMessageChunk, UIMessageChunk>({
        transform(chunk, controller) {
          if (CLOSING_CHUNKS.has(chunk.type)) closed = true;
          controller.enqueue(chunk);
        },
        flush(controller) {
          if (!closed) controller.error(new Error(INCOMPLETE_REPLY));
        },
      }),
    );
  }
}

function keepingMessageId(messageId: string): TransformStream<UIMessageChunk, UIMessageChunk> {
  return new TransformStream<UIMessageChunk, UIMessageChunk>({
    transform(chunk, controller) {
      controller.enqueue(chunk.type === "start" && chunk.messageId !== undefined ? { ...chunk, messageId } : chunk);
    },
  });
}
