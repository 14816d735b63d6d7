import { useCallback } from "react";
import { useStore } from "zustand";
import { AgentPanel, type AgentChatStore, type ApprovalRequest } from "../features/assistant";

export interface AgentPaneProps {
  store: AgentChatStore;
  projectRoot: string;
  model: string;
  onClose(): void;
  onModelChange(id: string): void;
}

/**
 * The assistant's pane bound to its store. Only this subtree follows the
 * streamed conversation; the workspace around it does not redraw per chunk.
 */
export function AgentPane({ store, projectRoot, model, onClose, onModelChange }: AgentPaneProps) {
  const messages = useStore(store, (state) => state.messages);
  const status = useStore(store, (state) => state.status);
  const error = useStore(store, (state) => state.error);
  const approvalsInFlight = useStore(store, (state) => state.approvalsInFlight);
  const { sendMessage, clearChat, approve, deny } = store.getState();
  // Stable, so the messages already shown are not drawn again with each streamed change.
  const onApprove = useCallback((request: ApprovalRequest) => void approve(request), [approve]);
  const onDeny = useCallback((request: ApprovalRequest) => void deny(request), [deny]);
  return (
    <AgentPanel
      messages={messages}
      status={status}
      error={error}
      sendMessage={(message) => void sendMessage(message)}
      clearChat={clearChat}
      projectRoot={projectRoot}
      model={model}
      onClose={onClose}
      onModelChange={onModelChange}
      approvalsInFlight={approvalsInFlight}
      onApprove={onApprove}
      onDeny={onDeny}
    />
  );
}
