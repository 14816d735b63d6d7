import { isInputMethodKey, type InputMethodKeyEvent } from "../../../lib/inputMethodKey";

/** The parts of a key event that decide whether the input line sends. */
export interface SendKeyEvent extends InputMethodKeyEvent {
  key: string;
  shiftKey: boolean;
}

/** Enter without Shift sends, except while an input method is composing. */
export function isSendKey(event: SendKeyEvent): boolean {
  return event.key === "Enter" && !event.shiftKey && !isInputMethodKey(event);
}
