import { AbstractChat, isToolUIPart, type ChatStatus, type UIMessage } from "ai";
import { createStore, type StoreApi } from "zustand/vanilla";
import { loadAppConfig } from "../../api/config";
import { getServiceUrl } from "../../api/service";
import { measureLatest } from "../../lib/userTiming";
import type { AgentChatInputs, ToolResult } from "./agentInputs";
import { agentEndpoint, agentFetch, agentRequestBody, authorizationHeader } from "./agentRequest";
import {
  applyApprovedAction,
  denyAction,
  type ApprovalAnswer,
  type ApprovalRequest,
} from "./approvalActions";
import { CompleteReplyTransport } from "./completeReplyTransport";
import { pendingClientToolCalls, runClientTool, type ClientToolDeps } from "./clientTools";
import { takeProjectSnapshot, type ProjectSnapshot } from "./projectSnapshot";
import { PublishedChatState } from "./publishedChatState";
import { shouldResend } from "./resendRule";
import { withUnfinishedInputsFailed } from "./unfinishedToolInputs";

export interface AgentChatState {
  messages: UIMessage[];
  status: ChatStatus;
  error: Error | undefined;
  /** Approval ids whose action is running; a second approve or deny of one is ignored. */
  approvalsInFlight: ReadonlySet<string>;
  setInputs(inputs: AgentChatInputs): void;
  sendMessage(message: { text: string }): Promise<void>;
  recordToolResult(result: ToolResult): Promise<void>;
  answerApproval(answer: ApprovalAnswer): Promise<void>;
  approve(request: ApprovalRequest): Promise<void>;
  deny(request: ApprovalRequest): Promise<void>;
  clearChat(): void;
  dispose(): void;
}

export type AgentChatStore = StoreApi<AgentChatState>;

export interface AgentChatDeps extends ClientToolDeps {
  /** Before an approved change writes a file (saving the file's open tab); none when not given. */
  beforeFileChanged?(path: string): Promise<void>;
  onFileEdited(path: string): void | Promise<void>;
  onFileDeleted(path: string): void | Promise<void>;
  /** Streamed changes reach the store at most this often (0: at once). */
  publishIntervalMs?: number;
  /** How long the service may stay silent before a reply fails (REPLY_STALL_MS when not given). */
  replyStallMs?: number;
}

const INITIAL_INPUTS: AgentChatInputs = {
  projectRoot: null,
  bibFiles: [],
  mainFile: null,
  engine: "pdflatex",
  texlivePath: null,
  model: "",
};

const asError = (reason: unknown) => (reason instanceof Error ? reason : new Error(String(reason)));

const lastMessage = (messages: readonly UIMessage[]) => messages[messages.length - 1];

/** Whether the call still waits for this approval in the last message, the only place it can be answered. */
function awaitsApproval(messages: readonly UIMessage[], request: ApprovalRequest): boolean {
  return (lastMessage(messages)?.parts ?? []).some(
    (part) =>
      isToolUIPart(part) &&
      part.toolCallId === request.toolCallId &&
      part.state === "approval-requested" &&
      part.approval?.id === request.approvalId,
  );
}

function holdsToolCall(message: UIMessage | undefined, toolCallId: string): boolean {
  return (message?.parts ?? []).some((part) => isToolUIPart(part) && part.toolCallId === toolCallId);
}

/**
 * The writing assistant's conversation: the project snapshot and the request
 * to the service, the reply stream (through the chat library), the client
 * tools and the approval actions. One per workspace, for its whole life.
 */
export function createAgentChatStore(deps: AgentChatDeps): AgentChatStore {
  let inputs = INITIAL_INPUTS;
  let snapshot: ProjectSnapshot = {};
  let snapshotRoot: string | null = null;
  const handledToolCalls = new Set<string>();
  // The handled calls whose run has ended. One of them back in "input-available" is the service
  // naming a new call with an id it used before: it is not run again, but it must not wait for a
  // result that never comes either.
  const endedToolCalls = new Set<string>();
  // Those of them failed in the last message since the last request went out: the re-send rule
  // counts them as calls of the message's last step (see shouldResend).
  const calledAgainUnsent = new Set<string>();
  // The project each tool call was made for: the one its request was sent
  // with. A change the user approves after opening another project must not
  // land in that one, where the same names mean other files.
  let requestRoot: string | null = null;
  const callRoots = new Map<string, string | null>();
  // Approved changes run one after another: two edits of one file, approved
  // in quick succession, would otherwise both read the old text and the
  // second write would drop the first change. One whose call left the last
  // message while it waited its turn is dropped.
  let approvedChanges: Promise<void> = Promise.resolve();

  const store = createStore<AgentChatState>()(() => ({
    messages: [],
    status: "ready",
    error: undefined,
    approvalsInFlight: new Set<string>(),
    setInputs,
    sendMessage: async (message) => {
      await chat.sendMessage({ text: message.text });
    },
    recordToolResult,
    answerApproval,
    approve,
    deny,
    clearChat,
    dispose: () => {
      // A reply still arriving for a workspace that is gone (signed out) is dropped.
      void chat.stop();
      chatState.dispose();
    },
  }));

  const chatState = new PublishedChatState((published) => {
    rememberCallRoots(published.messages);
    store.setState(published);
    runClientTools();
  }, deps.publishIntervalMs ?? 0);

  const transport = new CompleteReplyTransport({
    fetch: agentFetch,
    stallMs: deps.replyStallMs,
    prepareSendMessagesRequest: async ({ messages }) => {
      calledAgainUnsent.clear();
      try {
        const [config, serviceUrl] = await Promise.all([loadAppConfig(), getServiceUrl()]);
        const endpoint = agentEndpoint(serviceUrl);
        if (!endpoint.ok) throw new Error(endpoint.error);
        requestRoot = inputs.projectRoot;
        return {
          api: endpoint.url,
          headers: { Authorization: authorizationHeader(config.auth_token) },
          body: agentRequestBody(messages, { ...inputs, snapshot }),
        };
      } catch (reason) {
        throw asError(reason);
      }
    },
  });

  const chat = new (class extends AbstractChat<UIMessage> {})({
    state: chatState,
    transport,
    sendAutomaticallyWhen: ({ messages }) => shouldResend({ messages }, calledAgainUnsent),
    // Runs once the reply has ended, before the chat client decides on the re-send. A reply
    // stopped here (the workspace is going) is left as it is.
    onFinish: ({ isAbort, isError }) => {
      if (!isAbort) failUnfinishedToolInputs(isError);
    },
  });

  function failUnfinishedToolInputs(replyFailed: boolean) {
    const messages = chat.messages;
    const ended = withUnfinishedInputsFailed(lastMessage(messages), replyFailed);
    if (ended) chat.messages = [...messages.slice(0, -1), ended];
  }

  function setInputs(next: AgentChatInputs) {
    const rootChanged = next.projectRoot !== inputs.projectRoot;
    inputs = next;
    if (next.projectRoot && next.projectRoot !== snapshotRoot) void refreshSnapshot(next.projectRoot);
    if (rootChanged) runClientTools();
  }

  async function refreshSnapshot(projectRoot: string) {
    snapshotRoot = projectRoot;
    const start = performance.now();
    const taken = await takeProjectSnapshot(projectRoot);
    // Read by the benchmarks: the time a project's sources take to read.
    measureLatest("assistant project snapshot", start);
    // A snapshot of a folder that was left meanwhile is not the project's.
    if (taken !== null && snapshotRoot === projectRoot) snapshot = taken;
  }

  function rememberCallRoots(messages: readonly UIMessage[]) {
    for (const part of lastMessage(messages)?.parts ?? []) {
      if (isToolUIPart(part) && part.toolCallId && !callRoots.has(part.toolCallId)) callRoots.set(part.toolCallId, requestRoot);
    }
  }

  function runClientTools() {
    const { projectRoot } = inputs;
    if (!projectRoot) return;
    for (const call of pendingClientToolCalls(chat.messages, handledToolCalls)) {
      handledToolCalls.add(call.toolCallId);
      void runClientTool(call.toolName, call.input, inputs, projectRoot, deps)
        .then((outcome) => recordToolResult({ tool: call.toolName, toolCallId: call.toolCallId, ...outcome }))
        .then(() => {
          endedToolCalls.add(call.toolCallId);
          failReusedToolCalls();
        });
    }
    failReusedToolCalls();
  }

  function failReusedToolCalls() {
    const last = lastMessage(chat.messages);
    for (const call of pendingClientToolCalls(last ? [last] : [], new Set())) {
      // Taken out while its failure is recorded, so a change meanwhile does not record it twice.
      if (!endedToolCalls.delete(call.toolCallId)) continue;
      calledAgainUnsent.add(call.toolCallId);
      void recordToolResult({
        tool: call.toolName,
        toolCallId: call.toolCallId,
        state: "output-error",
        errorText: `Tool call ${call.toolCallId} was already run`,
      }).then(() => endedToolCalls.add(call.toolCallId));
    }
  }

  async function recordToolResult({ tool, toolCallId, output, state, errorText }: ToolResult) {
    // A call that is no longer in the last message (a new message was sent, or
    // New chat emptied the conversation) has nobody waiting for its result.
    if (!holdsToolCall(lastMessage(chat.messages), toolCallId)) return;
    try {
      await chat.addToolOutput({ tool, toolCallId, output, state: state ?? "output-available", errorText } as never);
    } catch {
      // The conversation was emptied while the result waited its turn.
    }
  }

  async function answerApproval({ id, approved, reason }: ApprovalAnswer) {
    if (chat.messages.length === 0) return;
    try {
      await chat.addToolApprovalResponse({ id, approved, reason });
    } catch {
      // As above: nothing is left to answer.
    }
  }

  async function runApproval(request: ApprovalRequest, action: () => Promise<void>) {
    const { approvalsInFlight } = store.getState();
    if (approvalsInFlight.has(request.approvalId) || !awaitsApproval(chat.messages, request)) return;
    store.setState({ approvalsInFlight: new Set(approvalsInFlight).add(request.approvalId) });
    try {
      await action();
    } finally {
      const remaining = new Set(store.getState().approvalsInFlight);
      remaining.delete(request.approvalId);
      store.setState({ approvalsInFlight: remaining });
    }
  }

  function approve(request: ApprovalRequest) {
    const { projectRoot } = inputs;
    if (!projectRoot) return Promise.resolve();
    const context = {
      projectRoot,
      madeForProject: callRoots.get(request.toolCallId) === projectRoot,
      answerApproval,
      recordToolResult,
      beforeFileChanged: deps.beforeFileChanged ?? (async () => {}),
      onFileEdited: deps.onFileEdited,
      onFileDeleted: deps.onFileDeleted,
    };
    return runApproval(request, () => {
      const change = approvedChanges.then(() =>
        awaitsApproval(chat.messages, request) ? applyApprovedAction(request, context) : undefined,
      );
      approvedChanges = change.catch(() => {});
      return change;
    });
  }

  function deny(request: ApprovalRequest) {
    return runApproval(request, () => denyAction(request, { answerApproval }));
  }

  function clearChat() {
    chat.messages = [];
    handledToolCalls.clear();
    endedToolCalls.clear();
    calledAgainUnsent.clear();
    callRoots.clear();
  }

  return store;
}
