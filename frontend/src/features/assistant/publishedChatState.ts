import type { ChatState, ChatStatus, UIMessage } from "ai";

export interface PublishedChat {
  messages: UIMessage[];
  status: ChatStatus;
  error: Error | undefined;
}

// The stream processor extends one message object in place; a stored copy with
// fresh part objects lets views see each change as a new value.
const copyMessage = (message: UIMessage): UIMessage => ({ ...message, parts: message.parts.map((part) => ({ ...part })) });

/**
 * The chat client's state, held here and published to the store. Streamed
 * changes are published at most once per `throttleMs`, so a fast stream does
 * not redraw the pane for every chunk; a change of status (the end of a reply
 * included) publishes everything at once.
 */
export class PublishedChatState implements ChatState<UIMessage> {
  #messages: UIMessage[] = [];
  #status: ChatStatus = "ready";
  #error: Error | undefined;
  #timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly publish: (chat: PublishedChat) => void,
    private readonly throttleMs: number,
  ) {}

  get status() {
    return this.#status;
  }
  set status(status: ChatStatus) {
    this.#status = status;
    this.flush();
  }
  get error() {
    return this.#error;
  }
  set error(error: Error | undefined) {
    this.#error = error;
    this.flush();
  }
  get messages() {
    return this.#messages;
  }
  set messages(messages: UIMessage[]) {
    this.#messages = messages;
    this.flush();
  }

  pushMessage = (message: UIMessage) => {
    this.#messages = [...this.#messages, copyMessage(message)];
    this.schedule();
  };
  popMessage = () => {
    this.#messages = this.#messages.slice(0, -1);
    this.schedule();
  };
  replaceMessage = (index: number, message: UIMessage) => {
    const messages = this.#messages.slice();
    messages[index] = copyMessage(message);
    this.#messages = messages;
    this.schedule();
  };
  snapshot = <T>(thing: T): T => structuredClone(thing);

  flush() {
    clearTimeout(this.#timer);
    this.#timer = undefined;
    this.publish({ messages: this.#messages, status: this.#status, error: this.#error });
  }

  dispose() {
    clearTimeout(this.#timer);
    this.#timer = undefined;
  }

  private schedule() {
    if (this.throttleMs <= 0) return this.flush();
    this.#timer ??= setTimeout(() => this.flush(), this.throttleMs);
  }
}
