// The icon and colour of a file by its extension.
import { File, FileCode, FileText, Image, type LucideIcon } from "lucide-react";

export interface FileIcon {
  Icon: LucideIcon;
  /** Text-colour class. */
  colorClass: string;
}

const ACCENT = "text-accent";
const MUTED = "text-muted-foreground";

const ICONS_BY_EXTENSION: Readonly<Record<string, FileIcon>> = {
  tex: { Icon: FileText, colorClass: ACCENT },
  sty: { Icon: FileText, colorClass: ACCENT },
  cls: { Icon: FileText, colorClass: ACCENT },
  bib: { Icon: FileText, colorClass: "text-amber-500" },
  png: { Icon: Image, colorClass: "text-emerald-500" },
  jpg: { Icon: Image, colorClass: "text-emerald-500" },
  jpeg: { Icon: Image, colorClass: "text-emerald-500" },
  svg: { Icon: Image, colorClass: "text-emerald-500" },
  pdf: { Icon: Image, colorClass: "text-red-500" },
  json: { Icon: FileCode, colorClass: MUTED },
  js: { Icon: FileCode, colorClass: MUTED },
  ts: { Icon: FileCode, colorClass: MUTED },
};

export const PLAIN_FILE_ICON: FileIcon = { Icon: File, colorClass: MUTED };

/** The text after the last ".", lower-cased; empty when the name has no ".". */
export function fileExtension(name: string): string {
  const dot = name.lastIndexOf(".");
  return dot < 0 ? "" : name.slice(dot + 1).toLowerCase();
}

export function fileIconForName(name: string): FileIcon {
  const extension = fileExtension(name);
  return Object.hasOwn(ICONS_BY_EXTENSION, extension) ? ICONS_BY_EXTENSION[extension] : PLAIN_FILE_ICON;
}
