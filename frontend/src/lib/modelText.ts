/** The parts of an editor model that its text is read through. */
export interface VersionedText {
  getVersionId(): number;
  getValue(eol?: undefined, preserveBOM?: boolean): string;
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
  // The model keeps a file's byte-order mark beside its lines: without it, the text would no
  // longer be the file's, and a save would drop the mark.
  const text = model.getValue(undefined, true);
  texts.set(model, { version, text });
  return text;
}
