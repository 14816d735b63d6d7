/** The text a channel argument is written as; the back end reads the id after it. */
export const CHANNEL_HANDLE_PREFIX = "__lumeno_channel__:";

const NO_BACK_END = "The back end is not reachable from this page";
const UNREADABLE_ANSWER = "The back end's answer could not be read";

/**
 * Calls a back-end command. Resolves with the command's result; rejects with
 * the plain error text (a string), whatever form the rejection took on its way.
 */
export async function invoke<T>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  let answer: unknown;
  try {
    const handler = window.webkit?.messageHandlers?.lumeno;
    if (handler === undefined) throw NO_BACK_END;
    answer = await handler.postMessage(callText(cmd, args));
  } catch (reason) {
    throw errorText(reason);
  }
  return readAnswer(answer) as T;
}

// The back end answers every call with one JSON text, {"ok": result} or
// {"error": text}, parsed here: a text crosses the process boundary in one
// piece, where a structured value would be converted element by element.
export function readAnswer(answer: unknown): unknown {
  if (typeof answer !== "string") throw UNREADABLE_ANSWER;
  let envelope: unknown;
  try {
    envelope = JSON.parse(answer);
  } catch {
    throw UNREADABLE_ANSWER;
  }
  if (typeof envelope !== "object" || envelope === null) throw UNREADABLE_ANSWER;
  if ("error" in envelope) throw typeof envelope.error === "string" ? envelope.error : String(envelope.error);
  if (!("ok" in envelope)) throw UNREADABLE_ANSWER;
  return envelope.ok;
}

// The call goes as its JSON text, which the back end reads as it is: one pass
// over a large argument (a document's whole text on every key) instead of
// WebKit copying the value and the window layer writing it out as JSON again.
// JSON also turns each channel into its handle (Channel.toJSON) and drops what
// JSON cannot hold.
function callText(cmd: string, args: Record<string, unknown>): string {
  return JSON.stringify({ cmd, args });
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
