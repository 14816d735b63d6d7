import { useEffect, useMemo, useState } from "react";
import { loadMarkdownRenderer } from "./AssistantMessage";
import { AgentEmptyState } from "./AgentEmptyState";
import { BusyLine } from "./BusyLine";
import { InputRow } from "./InputRow";
import { MessageList } from "./MessageList";
import { ModelPicker } from "./ModelPicker";
import { PanelHeader } from "./PanelHeader";
import { RendererWarmUp } from "./RendererWarmUp";
import { isBusy, type AgentPanelProps } from "./panelTypes";
import { statusLineText } from "./toolParts";

/** The writing assistant's pane: it shows the conversation it is given and holds none itself. */
export function AgentPanel(props: AgentPanelProps) {
  const { messages, status, error, sendMessage, clearChat, model, onClose, onModelChange } = props;
  const busy = isBusy(status);
  const send = (text: string) => sendMessage({ text });
  const { approvalsInFlight, onApprove, onDeny } = props;
  const approvals = useMemo(() => ({ approvalsInFlight, onApprove, onDeny }), [approvalsInFlight, onApprove, onDeny]);
  const [rendererLoaded, setRendererLoaded] = useState(false);
  useEffect(() => {
    let open = true;
    loadMarkdownRenderer()
      .then(() => open && setRendererLoaded(true))
      .catch((error: unknown) => console.error("Failed to load the markdown renderer:", error));
    return () => {
      open = false;
    };
  }, []);

  return (
    <div className="flex h-full min-w-0 flex-col bg-panel">
      {rendererLoaded && <RendererWarmUp />}
      <PanelHeader canStartNewChat={!busy && messages.length > 0} onNewChat={clearChat} onClose={onClose} />
      <div className="min-h-0 flex-1">
        {messages.length > 0 ? (
          <MessageList messages={messages} busy={busy} error={error} approvals={approvals} />
        ) : (
          <AgentEmptyState busy={busy} onSuggestion={send} />
        )}
      </div>
      <div className="shrink-0 border-t border-border">
        {busy && <BusyLine text={statusLineText(messages)} />}
        <InputRow busy={busy} onSend={send} />
        <div className="px-3 pt-1 pb-2.5">
          <ModelPicker model={model} onModelChange={onModelChange} />
        </div>
      </div>
    </div>
  );
}
