import { DefaultChatTransport, type UIMessage, type UIMessageChunk } from "ai";

export const INCOMPLETE_REPLY = "The reply ended before it was complete.";

const CLOSING_CHUNKS = new Set(["finish", "abort", "error"]);

/**
 * The chat transport, with one check added: a reply whose stream stops
 * before its closing chunk fails. The web view reports a connection dropped
 * in the middle of a chunked body as a normal end, which would leave a cut
 * answer looking finished.
 */
export class CompleteReplyTransport extends DefaultChatTransport<UIMessage> {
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
