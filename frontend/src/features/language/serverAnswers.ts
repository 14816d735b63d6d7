// The language server's answers turned into what the editor shows. The server's JSON arrives
// untyped: every field is checked before it is used, and a shape that does not fit counts as
// nothing rather than as an error.
import { isLspRange, isObject, toEditorRange, type EditorRange } from "./editorRange";

export type CompletionKindName =
  | "Text"
  | "Method"
  | "Function"
  | "Constructor"
  | "Field"
  | "Variable"
  | "Class"
  | "Interface"
  | "Module"
  | "Property"
  | "Unit"
  | "Value"
  | "Enum"
  | "Keyword"
  | "Snippet"
  | "Color"
  | "File"
  | "Reference"
  | "Folder";

// Index = the server's kind number; 20 and above are kinds the editor has no equivalent for.
const COMPLETION_KINDS: readonly CompletionKindName[] = [
  "Text",
  "Text",
  "Method",
  "Function",
  "Constructor",
  "Field",
  "Variable",
  "Class",
  "Interface",
  "Module",
  "Property",
  "Unit",
  "Value",
  "Enum",
  "Keyword",
  "Snippet",
  "Color",
  "File",
  "Reference",
  "Folder",
];

export function completionKindName(kind: unknown): CompletionKindName {
  if (typeof kind !== "number" || !Number.isInteger(kind) || kind < 1) return "Text";
  return COMPLETION_KINDS[kind] ?? "Text";
}

export interface CompletionEntry {
  label: string;
  kind: CompletionKindName;
  detail: string;
  documentation: string;
  insertText: string;
  range: EditorRange;
  filterText?: string;
  sortText?: string;
}

/** `wordRange`: the word before the caret, for items that name no range of their own. */
export function completionEntries(answer: unknown, wordRange: EditorRange): CompletionEntry[] {
  const items = Array.isArray(answer) ? answer : isObject(answer) && Array.isArray(answer.items) ? answer.items : [];
  return items.filter(isObject).map((item) => completionEntry(item, wordRange));
}

function completionEntry(item: Record<string, unknown>, wordRange: EditorRange): CompletionEntry {
  const label = textOf(item.label);
  const edit = isObject(item.textEdit) ? item.textEdit : null;
  const editRange = edit && (isLspRange(edit.range) ? edit.range : isLspRange(edit.replace) ? edit.replace : null);
  const entry: CompletionEntry = {
    label,
    kind: completionKindName(item.kind),
    detail: textOf(item.detail),
    documentation: documentationText(item.documentation),
    insertText: typeof edit?.newText === "string" ? edit.newText : typeof item.insertText === "string" ? item.insertText : label,
    range: editRange ? toEditorRange(editRange) : wordRange,
  };
  if (typeof item.filterText === "string") entry.filterText = item.filterText;
  if (typeof item.sortText === "string") entry.sortText = item.sortText;
  return entry;
}

function documentationText(documentation: unknown): string {
  if (typeof documentation === "string") return documentation;
  if (isObject(documentation)) return textOf(documentation.value);
  return "";
}

function textOf(value: unknown): string {
  return typeof value === "string" ? value : "";
}

export interface HoverAnswer {
  /** Markdown sections, each shown as its own block. */
  sections: string[];
  range?: EditorRange;
}

/** Null when the answer has no non-empty content. */
export function hoverAnswer(answer: unknown): HoverAnswer | null {
  if (!isObject(answer)) return null;
  const contents = Array.isArray(answer.contents) ? answer.contents : [answer.contents];
  const sections = contents
    .map((content) => (typeof content === "string" ? content : isObject(content) ? textOf(content.value) : ""))
    .filter((text) => text !== "");
  if (sections.length === 0) return null;
  return isLspRange(answer.range) ? { sections, range: toEditorRange(answer.range) } : { sections };
}

export interface DefinitionTarget {
  uri: string;
  range: EditorRange;
}

/** Locations only: location links (targetUri, targetRange) are not followed. */
export function definitionTargets(answer: unknown): DefinitionTarget[] {
  if (answer === null || answer === undefined) return [];
  const entries = Array.isArray(answer) ? answer : [answer];
  return entries.flatMap((entry) =>
    isObject(entry) && typeof entry.uri === "string" && isLspRange(entry.range)
      ? [{ uri: entry.uri, range: toEditorRange(entry.range) }]
      : [],
  );
}

export interface TextEditEntry {
  range: EditorRange;
  text: string;
}

export function formattingEdits(answer: unknown): TextEditEntry[] {
  if (!Array.isArray(answer)) return [];
  return answer.flatMap((edit) =>
    isObject(edit) && isLspRange(edit.range) && typeof edit.newText === "string"
      ? [{ range: toEditorRange(edit.range), text: edit.newText }]
      : [],
  );
}
