/** The parts of an editor model that its text is read through. */
export interface VersionedText {
  getVersionId(): number;
  getValue(): string;
}

// A model's whole text, read once per version of it. The editor's change report and the language
// providers ask for it on the same key press: a large file's text is a join of every line, and two
// reads give two strings that can only be compared character by character, where one read gives
// one string that the language session recognises at once as the text it sent.
const texts = new WeakMap<VersionedText, { version: number; text: string }>();

export function modelText(model: VersionedText): string {
  const version = model.getVersionId();
  const known = texts.get(model);
  if (known?.version === version) return known.text;
  const text = model.getValue();
  texts.set(model, { version, text });
  return text;
}
