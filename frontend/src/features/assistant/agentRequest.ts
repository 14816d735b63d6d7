import type { UIMessage } from "ai";
import type { ProjectSnapshot } from "./projectSnapshot";

export const AGENT_ENDPOINT_PATH = "/api/citations/agent";

const LOOPBACK_HOSTS = new Set(["127.0.0.1", "[::1]", "localhost"]);

/**
 * The agent endpoint of the service at `serviceUrl`. The request carries the
 * user's token, so it goes only over https; plain http is allowed to a
 * loopback address, where the development service runs.
 */
export function agentEndpoint(serviceUrl: string): { ok: true; url: string } | { ok: false; error: string } {
  let origin: URL;
  try {
    origin = new URL(serviceUrl);
  } catch {
    return { ok: false, error: `The assistant's service address is not valid: ${serviceUrl}` };
  }
  const secure = origin.protocol === "https:" || (origin.protocol === "http:" && LOOPBACK_HOSTS.has(origin.hostname));
  if (!secure) return { ok: false, error: `The assistant's service address must use https: ${serviceUrl}` };
  return { ok: true, url: origin.origin + AGENT_ENDPOINT_PATH };
}

export interface AgentRequestInputs {
  model: string;
  projectRoot: string | null;
  bibFiles: readonly string[];
  snapshot: ProjectSnapshot;
}

/** The request's body: exactly these keys, in this order. */
export function agentRequestBody(messages: readonly UIMessage[], inputs: AgentRequestInputs) {
  return {
    messages,
    model: inputs.model,
    projectRoot: inputs.projectRoot ?? "",
    bibFiles: inputs.bibFiles,
    fileContents: inputs.snapshot,
  };
}

export function authorizationHeader(token: string | null | undefined): string {
  return `Bearer ${token ?? ""}`;
}

/**
 * fetch for the agent endpoint: a redirect fails the request instead of
 * carrying the bearer token to another address, and the chat library's
 * user-agent suffix is left out so the request holds only the headers the
 * service expects.
 */
export const agentFetch: typeof fetch = (input, init) => {
  const headers = new Headers(init?.headers);
  headers.delete("user-agent");
  return fetch(input, { ...init, headers, redirect: "error" });
};
