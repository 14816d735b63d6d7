// The development service's agent scenarios (tools/dev-service/agent-scenarios)
// against the chat client that reads them: every chunk is one the client
// accepts, every reply builds on the message the earlier ones left, and the
// conversation goes back to the service by itself exactly as often as the
// scenario has turns for.
import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { isToolUIPart, readUIMessageStream, uiMessageChunkSchema, type UIMessage, type UIMessageChunk } from "ai";
import { describe, expect, it } from "vitest";
import { shouldResend } from "./resendRule";

const SCENARIOS = join(__dirname, "../../../../tools/dev-service/agent-scenarios");

type ScenarioChunk = Record<string, unknown>;
type Turn = { chunks?: ScenarioChunk[]; cut?: boolean; status?: number; body?: string; delay_ms?: number };

const CLIENT_TOOLS_AT_ONCE = new Set(["tool-readFile", "tool-listFiles", "tool-compileProject"]);

function scenarios(): [string, Turn[]][] {
  return readdirSync(SCENARIOS)
    .filter((name) => name.endsWith(".json"))
    .sort()
    .map((name) => [name.slice(0, -".json".length), JSON.parse(readFileSync(join(SCENARIOS, name), "utf8"))]);
}

// The service turns a generated long text into one text part; a short one
// stands for it here.
function wireChunks(turn: Turn): ScenarioChunk[] {
  return (turn.chunks ?? []).flatMap((chunk) => {
    const longText = chunk.long_text as { id?: string } | undefined;
    if (longText === undefined) return [chunk];
    const id = longText.id ?? "text-1";
    return [
      { type: "text-start", id },
      { type: "text-delta", id, delta: "word " },
      { type: "text-end", id },
    ];
  });
}

async function replyMessage(message: UIMessage | undefined, chunks: ScenarioChunk[]): Promise<UIMessage | undefined> {
  const stream = new ReadableStream<UIMessageChunk>({
    start(controller) {
      for (const chunk of chunks) controller.enqueue(chunk as UIMessageChunk);
      controller.close();
    },
  });
  let last = message;
  for await (const next of readUIMessageStream({ message, stream, terminateOnError: true })) last = next;
  return last;
}

// What the client does between two replies: it records the result of every
// call it runs at once and of every approved action, and the user answers the
// approvals (refusing them in the scenarios named "-denied").
function actOnReply(message: UIMessage, refuse: boolean): UIMessage {
  const parts = message.parts.map((part) => {
    if (!isToolUIPart(part)) return part;
    if (part.state === "input-available" && CLIENT_TOOLS_AT_ONCE.has(part.type)) {
      return { ...part, state: "output-available" as const, output: "result" };
    }
    if (part.state === "approval-responded" && part.approval.approved) {
      return { ...part, state: "output-available" as const, output: "done" };
    }
    if (part.state === "approval-requested") {
      return { ...part, state: "approval-responded" as const, approval: { id: part.approval.id, approved: !refuse } };
    }
    return part;
  });
  return { ...message, parts } as UIMessage;
}

function failsTheRequest(turn: Turn): boolean {
  return turn.status !== undefined || turn.cut === true || wireChunks(turn).some((chunk) => chunk.type === "error");
}

describe("agent scenarios of the development service", () => {
  const all = scenarios();

  it("include the ones the tests use", () => {
    expect(all.map(([name]) => name)).toEqual(
      expect.arrayContaining(["answer", "client-tools", "edit-approval", "edit-denied", "cut-stream", "unauthorized"]),
    );
  });

  it.each(all)("%s: every chunk is a valid reply chunk", async (_name, turns) => {
    const schema = uiMessageChunkSchema();
    for (const turn of turns) {
      for (const chunk of wireChunks(turn)) {
        const result = await schema.validate!(chunk);
        expect(result.success, JSON.stringify(chunk)).toBe(true);
      }
    }
  });

  it.each(all)("%s: each reply continues the conversation and re-sends only toward its next turn", async (name, turns) => {
    let message: UIMessage | undefined;
    for (const [index, turn] of turns.entries()) {
      const isLast = index === turns.length - 1;
      if (failsTheRequest(turn)) {
        expect(isLast, "a failed request is the scenario's last turn").toBe(true);
        if (turn.chunks === undefined) continue;
        const processed = replyMessage(message, wireChunks(turn));
        if (wireChunks(turn).some((chunk) => chunk.type === "error")) await expect(processed).rejects.toThrow();
        else await processed;
        continue;
      }
      message = await replyMessage(message, wireChunks(turn));
      expect(message?.role).toBe("assistant");
      message = actOnReply(message!, name.endsWith("-denied"));
      expect(shouldResend({ messages: [message] }), `after turn ${index + 1}`).toBe(!isLast);
    }
  });
});
