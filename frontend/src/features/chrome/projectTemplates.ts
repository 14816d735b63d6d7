import { BookOpen, FileText, Mail, Presentation, type LucideIcon } from "lucide-react";

export type ProjectTemplateId = "article" | "report" | "presentation" | "letter";

export interface ProjectTemplate {
  id: ProjectTemplateId;
  name: string;
  description: string;
  Icon: LucideIcon;
}

export const PROJECT_TEMPLATES: ProjectTemplate[] = [
  { id: "article", name: "Article", description: "Research paper or assignment", Icon: FileText },
  { id: "report", name: "Report", description: "Multi-chapter document", Icon: BookOpen },
  { id: "presentation", name: "Presentation", description: "Beamer slide deck", Icon: Presentation },
  { id: "letter", name: "Letter", description: "Formal correspondence", Icon: Mail },
];
