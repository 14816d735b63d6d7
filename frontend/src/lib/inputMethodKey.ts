/** The parts of a key event that tell whether an input method has it. */
export interface InputMethodKeyEvent {
  isComposing: boolean;
  keyCode: number;
}

/**
 * Whether the key belongs to an input method's composition: Enter there
 * confirms the composed characters and Escape drops them, neither acts on the
 * field (WebKit reports such keys with keyCode 229 even when isComposing is
 * already false).
 */
export function isInputMethodKey(event: InputMethodKeyEvent): boolean {
  return event.isComposing || event.keyCode === 229;
}
