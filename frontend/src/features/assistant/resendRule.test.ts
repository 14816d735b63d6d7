import { describe, expect, it } from "vitest";
import type { UIMessage } from "ai";
import { shouldResend } from "./resendRule";

type Part = UIMessage["parts"][number];
const tool = (state: string, extra: Record<string, unknown> = {}) =>
  ({ type: "tool-readFile", toolCallId: `c-${state}`, state, input: {}, ...extra }) as unknown as Part;
const approval = (approved: boolean) => ({ approval: { id: "a1", approved } });
const assistant = (...parts: Part[]): UIMessage => ({ id: "a", role: "assistant", parts });
const user: UIMessage = { id: "u", role: "user", parts: [{ type: "text", text: "hi" }] };
const step = { type: "step-start" } as Part;

describe("shouldResend", () => {
  it.each<[string, UIMessage[], boolean]>([
    ["all results in", [user, assistant(tool("output-available"), tool("output-error"))], true],
    ["a call still running", [user, assistant(tool("output-available"), tool("input-available"))], false],
    ["no tool calls", [user, assistant({ type: "text", text: "hi" } as Part)], false],
    ["last message is the user's", [user], false],
    ["empty conversation", [], false],
    ["an approval answered, the rest done", [user, assistant(tool("approval-responded", approval(true)), tool("output-available"))], true],
    ["a denial answered", [user, assistant(tool("approval-responded", approval(false)))], true],
    ["an approval still asked", [user, assistant(tool("approval-requested", approval(true)), tool("output-available"))], false],
    ["only the last step counts", [user, assistant(tool("input-available"), step, tool("output-available"))], true],
    ["an open call in the last step", [user, assistant(tool("output-available"), step, tool("input-streaming"))], false],
    ["calls the provider ran are left out", [user, assistant(tool("output-available"), tool("input-available", { providerExecuted: true }))], true],
    ["only provider calls", [user, assistant(tool("output-available", { providerExecuted: true }))], false],
    ["a denied call alone", [user, assistant(tool("output-denied"))], false],
    [
      "dynamic tools count",
      [user, assistant({ type: "dynamic-tool", toolName: "x", toolCallId: "d", state: "input-available", input: {} } as Part)],
      false,
    ],
  ])("%s", (_, messages, expected) => {
    expect(shouldResend({ messages })).toBe(expected);
  });
});
