import { Send } from "lucide-react";
import { useState, type KeyboardEvent } from "react";
import { Button } from "../../../ui";
import { isSendKey } from "./sendKey";

/** The question line: Enter or the send button hands the trimmed text over, unless the assistant is busy. */
export function InputRow({ busy, onSend }: { busy: boolean; onSend(text: string): void }) {
  const [text, setText] = useState("");

  const send = () => {
    const trimmed = text.trim();
    if (!trimmed || busy) return;
    setText("");
    onSend(trimmed);
  };

  const onKeyDown = (event: KeyboardEvent<HTMLInputElement>) => {
    const { key, shiftKey, isComposing, keyCode } = event.nativeEvent;
    if (!isSendKey({ key, shiftKey, isComposing, keyCode })) return;
    event.preventDefault();
    send();
  };

  return (
    <div className="flex items-center gap-2 px-3 pt-3 pb-1">
      <input
        type="text"
        value={text}
        onChange={(event) => setText(event.target.value)}
        onKeyDown={onKeyDown}
        disabled={busy}
        placeholder="Ask anything about your paper..."
        className="min-w-0 flex-1 bg-transparent text-[13px] outline-none placeholder:text-muted-foreground disabled:opacity-50"
      />
      <Button variant="ghost" size="icon-xs" aria-label="Send" disabled={busy || text.trim() === ""} onClick={send}>
        <Send className="size-3.5" />
      </Button>
    </div>
  );
}
