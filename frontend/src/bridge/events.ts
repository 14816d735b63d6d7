import { Channel } from "./channel";
import { invoke } from "./invoke";

/** One application event as a listener receives it. */
export interface EventMessage<T> {
  event: string;
  /** The listener's event id. */
  id: number;
  payload: T;
}

export type EventHandler<T> = (event: EventMessage<T>) => void;
export type UnlistenFn = () => Promise<void>;

// The channel behind each listener, so unlisten() can close it.
const listenerChannels = new Map<string, Pick<Channel, "close">>();

function listenerKey(event: string, eventId: number): string {
  return `${event}\n${eventId}`;
}

/** Calls `handler` for each emission of `event`; resolves with the function that stops it. */
export async function listen<T>(event: string, handler: EventHandler<T>): Promise<UnlistenFn> {
  const channel = new Channel<EventMessage<T>>(handler);
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", { event, target: { kind: "Any" }, handler: channel });
  } catch (error) {
    channel.close();
    throw error;
  }
  listenerChannels.set(listenerKey(event, eventId), channel);
  return () => unlisten(event, eventId);
}

/** Removes the listener `eventId` of `event`; its handler gets nothing more from then on. */
export async function unlisten(event: string, eventId: number): Promise<void> {
  const key = listenerKey(event, eventId);
  listenerChannels.get(key)?.close();
  listenerChannels.delete(key);
  await invoke("plugin:event|unlisten", { event, eventId });
}
