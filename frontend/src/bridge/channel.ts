import { CHANNEL_HANDLE_PREFIX } from "./invoke";
import { ipc } from "./ipc";

/**
 * A way for the back end to send messages to the page during (and after) one
 * call. Pass it among a command's arguments: it travels as its handle text.
 * Messages arrive parsed, in the order they were sent.
 */
export class Channel<T = unknown> {
  readonly id: number;
  onmessage: (message: T) => void;

  constructor(onmessage: (message: T) => void = () => {}) {
    this.onmessage = onmessage;
    // Looked up at each message, so a handler set after construction is used.
    this.id = ipc.register((message) => this.onmessage(message as T));
  }

  /** Stops delivery: messages that arrive afterwards are dropped. */
  close(): void {
    ipc.unregister(this.id);
  }

  toJSON(): string {
    return `${CHANNEL_HANDLE_PREFIX}${this.id}`;
  }
}
