// The writing assistant's pane. The conversation and the approval actions live in
// the assistant's store; the pane draws them and hands the user's answers back.
export { AgentPanel } from "./AgentPanel";
export { AGENT_MODELS, AGENT_SUGGESTIONS, DEFAULT_AGENT_MODEL, PROVIDER_COLORS, type AgentModel } from "./agentModels";
export { diffLines, type DiffLine } from "./diffLines";
export type { AgentPanelProps, ApprovalRequest } from "./panelTypes";
export { statusLineText, toolRowLabel } from "./toolParts";
