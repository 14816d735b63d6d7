/**
 * The signature shown for a command: its snippet with every placeholder turned into a braced label.
 * The braces are added even where the snippet has its own, and choices ("${1|a,b|}") stay as they are.
 */
export function snippetToSignature(snippet: string): string {
  const text = snippet
    .replace(/\$\{(\d+):([^}]*?)(%[^}]*)?\}/g, (_m, _n: string, label: string) => `{${label}}`)
    .replace(/\$\{(\d+)\}/g, "{…}")
    .replace(/\$(\d+)/g, "{…}");
  return text.startsWith("\\") ? text : `\\${text}`;
}
