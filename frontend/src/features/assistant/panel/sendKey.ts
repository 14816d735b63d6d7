/** The parts of a key event that decide whether the input line sends. */
export interface SendKeyEvent {
  key: string;
  shiftKey: boolean;
  isComposing: boolean;
  keyCode: number;
}

/**
 * Enter without Shift sends, except while an input method is composing: there
 * Enter confirms the composed characters (WebKit reports such keys with
 * keyCode 229 even when isComposing is already false).
 */
export function isSendKey(event: SendKeyEvent): boolean {
  return event.key === "Enter" && !event.shiftKey && !event.isComposing && event.keyCode !== 229;
}
