import { ArrowRight, Clock, Folder, FolderOpen, Plus } from "lucide-react";
import { useState } from "react";
import { Button } from "../../ui";
import { BrandHeading, ScreenGlow } from "../account";
import { accentButtonClass } from "./accentButton";
import { NewProjectForm } from "./NewProjectForm";
import type { ProjectTemplateId } from "./projectTemplates";
import { projectFolderName, recentShown } from "./recentProjects";

export interface WelcomeScreenProps {
  recentProjects: string[];
  onOpenFolder: () => void;
  onOpenRecent: (path: string) => void;
  onCreateProject: (name: string, template: ProjectTemplateId) => Promise<void>;
}

export function WelcomeScreen({ recentProjects, onOpenFolder, onOpenRecent, onCreateProject }: WelcomeScreenProps) {
  const [view, setView] = useState<"default" | "new-project">("default");
  return (
    <div className="noise-bg mesh-gradient relative flex h-full w-full items-center justify-center overflow-auto">
      <ScreenGlow />
      <div className="relative z-10 w-full max-w-md px-6 py-10">
        {view === "default" ? (
          <DefaultView
            recentProjects={recentProjects}
            onNewProject={() => setView("new-project")}
            onOpenFolder={onOpenFolder}
            onOpenRecent={onOpenRecent}
          />
        ) : (
          <NewProjectForm onBack={() => setView("default")} onCreateProject={onCreateProject} />
        )}
      </div>
    </div>
  );
}

interface DefaultViewProps {
  recentProjects: string[];
  onNewProject: () => void;
  onOpenFolder: () => void;
  onOpenRecent: (path: string) => void;
}

function DefaultView({ recentProjects, onNewProject, onOpenFolder, onOpenRecent }: DefaultViewProps) {
  const recent = recentShown(recentProjects);
  return (
    <div className="flex flex-col items-center gap-8">
      <div className="animate-fade-up">
        <BrandHeading chevron="#fff" />
      </div>
      <div className="animate-fade-up stagger-1 flex gap-3">
        <Button onClick={onNewProject} className={accentButtonClass}>
          <Plus />
          New Project
        </Button>
        <Button variant="outline" onClick={onOpenFolder}>
          <FolderOpen />
          Open Folder
        </Button>
      </div>
      {recent.length > 0 && (
        <div className="animate-fade-up stagger-2 w-full">
          <div className="mb-2 flex items-center gap-1.5 px-3 text-[11px] font-medium tracking-wider text-muted-foreground uppercase">
            <Clock className="size-3" />
            Recent
          </div>
          {recent.map((path) => (
            <button
              key={path}
              type="button"
              onClick={() => onOpenRecent(path)}
              className="group flex w-full items-center gap-3 rounded-md px-3 py-2 text-left transition-colors hover:bg-surface-raised"
            >
              <Folder className="size-4 shrink-0 text-muted-foreground" />
              <div className="min-w-0 flex-1">
                <div className="truncate text-sm">{projectFolderName(path)}</div>
                <div className="truncate text-xs text-muted-foreground">{path}</div>
              </div>
              <ArrowRight className="size-3.5 shrink-0 text-muted-foreground opacity-0 transition-opacity group-hover:opacity-100" />
            </button>
          ))}
        </div>
      )}
      <p className="animate-fade-up stagger-3 text-[11px] text-muted-foreground/50">
        Ctrl+Enter to compile · Ctrl+S to save · Ctrl+J for output
      </p>
    </div>
  );
}
