import {
  ArrowDownToLine,
  ArrowUpFromLine,
  BookMarked,
  BookOpen,
  Eye,
  FileText,
  FolderOpen,
  Globe,
  Play,
  Search,
  type LucideIcon,
} from "lucide-react";

const TOOL_ICONS: Readonly<Record<string, LucideIcon>> = {
  searchPapers: Search,
  matchPaper: BookMarked,
  getRecommendations: BookOpen,
  getPaperReferences: ArrowDownToLine,
  getPaperCitations: ArrowUpFromLine,
  readFile: Eye,
  listFiles: FolderOpen,
  compileProject: Play,
  webSearch: Globe,
};

/** A tool's icon in its progress row; tools without their own show a page of text. */
export function toolIcon(toolName: string): LucideIcon {
  return Object.hasOwn(TOOL_ICONS, toolName) ? TOOL_ICONS[toolName] : FileText;
}
