import type { LumenoIpc } from "./types";

// Ids stay within the positive range of a signed 32-bit integer, which every
// reader of a channel handle takes.
const MAX_ID = 0x7fffffff;

/**
 * Makes the callback table the back end delivers channel messages through.
 * A delivery never throws back into the window layer: it calls deliver() for
 * one message after another, and a fault in one callback (or one message that
 * is not JSON) must not stop the messages behind it. Such faults are passed to
 * `report` instead.
 */
export function createCallbackRegistry(
  report: (error: unknown) => void = (error) => console.error("Channel message not delivered:", error),
  // Each page starts its ids somewhere else: a message the back end still sends
  // to a channel of the page before a reload must not land on a channel of the
  // new page that happens to have the same id.
  firstId: number = 1 + Math.floor(Math.random() * (MAX_ID - 1)),
): LumenoIpc {
  const callbacks = new Map<number, (message: unknown) => void>();
  let lastId = firstId - 1;

  return {
    register(callback) {
      do {
        lastId = lastId >= MAX_ID ? 1 : lastId + 1;
      } while (callbacks.has(lastId));
      callbacks.set(lastId, callback);
      return lastId;
    },

    unregister(id) {
      callbacks.delete(id);
    },

    deliver(id, message) {
      // A channel closed by the page may still have messages on their way.
      const callback = callbacks.get(id);
      if (callback === undefined) return;
      let value: unknown;
      try {
        value = JSON.parse(message);
      } catch (error) {
        report(error);
        return;
      }
      try {
        callback(value);
      } catch (error) {
        report(error);
      }
    },
  };
}
