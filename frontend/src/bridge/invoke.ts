/** The text a channel argument is written as; the back end reads the id after it. */
export const CHANNEL_HANDLE_PREFIX = "__lumeno_channel__:";

const NO_BACK_END = "The back end is not reachable from this page";

/**
 * Calls a back-end command. Resolves with the command's result; rejects with
 * the plain error text (a string), whatever form the rejection took on its way.
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  try {
    const handler = window.webkit?.messageHandlers?.lumeno;
    if (handler === undefined) throw NO_BACK_END;
    return (await handler.postMessage({ cmd, args: asJsonValue(args) })) as T;
  } catch (reason) {
    throw errorText(reason);
  }
}

// The back end reads the arguments as JSON. Going through JSON here turns each
// channel into its handle (Channel.toJSON) and drops what JSON cannot hold;
// WebKit's own message copy would refuse a channel's callback outright.
function asJsonValue(args: Record<string, unknown>): unknown {
  return JSON.parse(JSON.stringify(args));
}

/** The text of a rejection: WebKit hands it over as an Error or as a string. */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") return reason;
  if (reason instanceof Error) return reason.message;
  if (typeof reason === "object" && reason !== null && "message" in reason && typeof reason.message === "string") {
    return reason.message;
  }
  return String(reason);
}
