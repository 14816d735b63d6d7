export { createAgentChatStore, type AgentChatState, type AgentChatStore } from "./agentChatStore";
export type { AgentChatInputs } from "./agentInputs";
export type { ApprovalRequest } from "./approvalActions";
export { AgentPanel, DEFAULT_AGENT_MODEL } from "./panel";
