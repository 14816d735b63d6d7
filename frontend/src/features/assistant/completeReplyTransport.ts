import { DefaultChatTransport, type UIMessage, type UIMessageChunk } from "ai";

export const INCOMPLETE_REPLY = "The reply ended before it was complete.";
export const STALLED_REPLY = "The service sent nothing for 2 minutes.";
/** How long the service may stay silent, before its answer and between two parts of it. */
export const REPLY_STALL_MS = 120_000;

const CLOSING_CHUNKS = new Set(["finish", "abort", "error"]);

type SendOptions = Parameters<DefaultChatTransport<UIMessage>["sendMessages"]>[0];
type TransportOptions = NonNullable<ConstructorParameters<typeof DefaultChatTransport<UIMessage>>[0]>;

/**
 * The chat transport, with three checks added:
 * - a service that stays silent for `stallMs`, before its answer or in the
 *   middle of it, fails the reply: the pane would otherwise stay busy with
 *   no way out, as nothing else ends a connection that is merely quiet;
 * - a reply whose stream stops before its closing chunk fails. The web view
 *   reports a connection dropped in the middle of a chunked body as a normal
 *   end, which would leave a cut answer looking finished;
 * - a reply that continues the assistant's last message keeps that message's
 *   id. The chat client tells a continuation from a new message by the id
 *   alone, so an id of the reply's own would show the earlier parts twice and
 *   send them twice with the next request.
 */
export class CompleteReplyTransport extends DefaultChatTransport<UIMessage> {
  private readonly stallMs: number;

  constructor({ stallMs = REPLY_STALL_MS, ...options }: TransportOptions & { stallMs?: number }) {
    super({ ...options, fetch: answeredWithin(options.fetch ?? fetch, stallMs) });
    this.stallMs = stallMs;
  }

  override async sendMessages(options: SendOptions): Promise<ReadableStream<UIMessageChunk>> {
    const stream = await super.sendMessages(options);
    const last = options.messages.at(-1);
    return last?.role === "assistant" ? stream.pipeThrough(keepingMessageId(last.id)) : stream;
  }

  protected override processResponseStream(stream: ReadableStream<Uint8Array>): ReadableStream<UIMessageChunk> {
    let closed = false;
    return super.processResponseStream(stream.pipeThrough(silenceLimit(this.stallMs))).pipeThrough(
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

/** fetch whose answer (its status and headers) must come within `ms`; the request is dropped otherwise. */
function answeredWithin(send: typeof fetch, ms: number): typeof fetch {
  return (input, init) => {
    const dropped = new AbortController();
    const given = init?.signal;
    if (given?.aborted) dropped.abort(given.reason);
    given?.addEventListener("abort", () => dropped.abort(given.reason), { once: true });
    let timer: ReturnType<typeof setTimeout> | undefined;
    const silence = new Promise<never>((_, reject) => {
      timer = setTimeout(() => {
        dropped.abort();
        reject(new Error(STALLED_REPLY));
      }, ms);
    });
    return Promise.race([send(input, { ...init, signal: dropped.signal }), silence]).finally(() => clearTimeout(timer));
  };
}

/** Passes the bytes on; `ms` without any fails the stream, which also cancels the body it reads. */
function silenceLimit(ms: number): TransformStream<Uint8Array, Uint8Array> {
  let timer: ReturnType<typeof setTimeout> | undefined;
  const arm = (controller: TransformStreamDefaultController<Uint8Array>) => {
    clearTimeout(timer);
    timer = setTimeout(() => controller.error(new Error(STALLED_REPLY)), ms);
  };
  return new TransformStream<Uint8Array, Uint8Array>({
    start: arm,
    transform(bytes, controller) {
      arm(controller);
      controller.enqueue(bytes);
    },
    flush: () => clearTimeout(timer),
  });
}
