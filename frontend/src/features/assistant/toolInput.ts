/** A tool call's arguments as the service sent them. */
export type ToolInput = Record<string, unknown>;

/** The text under `key`, or the empty text when it is absent or not a text. */
export function inputText(input: ToolInput, key: string): string {
  const value = input[key];
  return typeof value === "string" ? value : "";
}
