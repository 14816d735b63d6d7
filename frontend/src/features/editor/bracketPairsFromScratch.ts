// Writing a whole new text into a model the editor already shows. The editor keeps a tree of the
// model's bracket pairs for their colours and matching; given the write as an edit, that tree parses
// the whole new text at the next draw, slower than a fresh parse and, while the background
// tokenization runs, a second time without the tokens. Turning the colouring off for the write drops
// the tree with its queued edit, and turning it back on builds a new tree from the new text in one
// pass: tens of milliseconds less on a long file.
import type { TextModel } from "./monaco";

export function writeWithFreshBracketPairs(model: TextModel, write: () => void): void {
  const colouring = model.getOptions().bracketPairColorizationOptions;
  if (!colouring.enabled) {
    write();
    return;
  }
  model.updateOptions({ bracketColorizationOptions: { ...colouring, enabled: false } });
  try {
    write();
  } finally {
    model.updateOptions({ bracketColorizationOptions: colouring });
  }
}
