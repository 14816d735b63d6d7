import { afterEach, describe, expect, it, vi } from "vitest";
import type { UIMessage } from "ai";
import { agentEndpoint, agentFetch, agentRequestBody, authorizationHeader } from "./agentRequest";

afterEach(() => vi.unstubAllGlobals());

describe("agentEndpoint", () => {
  it.each([
    ["https://lumeno.app", "https://lumeno.app/api/citations/agent"],
    ["https://lumeno.app/", "https://lumeno.app/api/citations/agent"],
    ["https://lumeno.app:8443/x", "https://lumeno.app:8443/api/citations/agent"],
    ["http://127.0.0.1:5000", "http://127.0.0.1:5000/api/citations/agent"],
    ["http://localhost:5000", "http://localhost:5000/api/citations/agent"],
    ["http://[::1]:5000", "http://[::1]:5000/api/citations/agent"],
  ])("%s", (service, url) => {
    expect(agentEndpoint(service)).toEqual({ ok: true, url });
  });

  it.each(["http://lumeno.app", "http://127.0.0.1.evil.example", "ftp://lumeno.app", "file:///tmp", "", "lumeno.app"])(
    "refuses %j",
    (service) => {
      expect(agentEndpoint(service).ok).toBe(false);
    },
  );
});

describe("the request", () => {
  const messages: UIMessage[] = [{ id: "m1", role: "user", parts: [{ type: "text", text: "Hi" }] }];

  it("has exactly the five keys in order", () => {
    const body = agentRequestBody(messages, {
      model: "google/gemini-3-flash",
      projectRoot: "/p",
      bibFiles: ["/p/refs.bib"],
      snapshot: { "main.tex": "x" },
    });
    expect(Object.keys(body)).toEqual(["messages", "model", "projectRoot", "bibFiles", "fileContents"]);
    expect(JSON.parse(JSON.stringify(body))).toEqual({
      messages,
      model: "google/gemini-3-flash",
      projectRoot: "/p",
      bibFiles: ["/p/refs.bib"],
      fileContents: { "main.tex": "x" },
    });
  });

  it("sends the empty text and an empty snapshot without a project", () => {
    const body = agentRequestBody(messages, { model: "m", projectRoot: null, bibFiles: [], snapshot: {} });
    expect(body.projectRoot).toBe("");
    expect(body.fileContents).toEqual({});
  });

  it.each([
    ["tok", "Bearer tok"],
    [null, "Bearer "],
    [undefined, "Bearer "],
  ])("authorization for %j", (token, header) => {
    expect(authorizationHeader(token)).toBe(header);
  });

  it("never follows a redirect and drops the user-agent suffix", async () => {
    const fetched = vi.fn(async () => new Response("ok"));
    vi.stubGlobal("fetch", fetched);
    await agentFetch("https://lumeno.app/api/citations/agent", {
      method: "POST",
      headers: { "content-type": "application/json", authorization: "Bearer t", "user-agent": "ai-sdk/6" },
    });
    const init = (fetched.mock.calls[0] as unknown as [string, RequestInit])[1];
    expect(init.redirect).toBe("error");
    const headers = init.headers as Headers;
    expect([...headers.keys()]).toEqual(["authorization", "content-type"]);
  });
});
