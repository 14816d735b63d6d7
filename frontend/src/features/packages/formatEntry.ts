import type { DocMarkdown, IndexEntry } from "./types";

export function latexCodeBlock(code: string): string {
  return "```latex\n" + code + "\n```";
}

/** The kernel's own records get no package line: every document has them. */
export function isKernelRecord(packageName: string): boolean {
  return packageName === "latex-document" || packageName.startsWith("latex-");
}

export function packageLine(packageName: string): string {
  return `*Package: \`${packageName}\`*`;
}

function formatEntry(code: string, entry: IndexEntry): DocMarkdown {
  const parts = [latexCodeBlock(code)];
  if (entry.doc) parts.push(entry.doc);
  else if (entry.detail) parts.push(entry.detail);
  if (!isKernelRecord(entry.packageName)) parts.push(packageLine(entry.packageName));
  return { markdown: parts.join("\n\n") };
}

export function formatMacroEntry(_name: string, entry: IndexEntry): DocMarkdown {
  return formatEntry(entry.signature, entry);
}

/** Environments show a fixed form: the index signature only tells variants apart. */
export function formatEnvironmentEntry(name: string, entry: IndexEntry): DocMarkdown {
  return formatEntry(`\\begin{${name}} ... \\end{${name}}`, entry);
}
