import { ArrowLeft } from "lucide-react";
import { useState } from "react";
import { cn } from "../../lib/cn";
import { isInputMethodKey } from "../../lib/inputMethodKey";
import { Button } from "../../ui";
import { canCreate, failureText } from "./createProjectForm";
import { PROJECT_TEMPLATES, type ProjectTemplateId } from "./projectTemplates";
import { accentButtonClass } from "./accentButton";

interface NewProjectFormProps {
  /** Leaving the view drops what was chosen and typed. */
  onBack: () => void;
  onCreateProject: (name: string, template: ProjectTemplateId) => Promise<void>;
}

export function NewProjectForm({ onBack, onCreateProject }: NewProjectFormProps) {
  const [template, setTemplate] = useState<ProjectTemplateId | null>(null);
  const [name, setName] = useState("");
  const [creating, setCreating] = useState(false);
  const [error, setError] = useState<string | null>(null);

  const create = async () => {
    if (template === null || !canCreate(template, name, creating)) return;
    setCreating(true);
    setError(null);
    try {
      await onCreateProject(name.trim(), template);
    } catch (reason) {
      setError(failureText(reason));
    } finally {
      setCreating(false);
    }
  };

  return (
    <div className="animate-fade-up flex flex-col gap-5">
      <Button variant="ghost" size="sm" onClick={onBack} className="self-start">
        <ArrowLeft />
        Back
      </Button>
      <h2 className="text-xl font-semibold tracking-tight">New Project</h2>
      <div className="grid grid-cols-2 gap-3">
        {PROJECT_TEMPLATES.map(({ id, name: label, description, Icon }) => {
          const chosen = id === template;
          return (
            <button
              key={id}
              type="button"
              onClick={() => setTemplate(id)}
              className={cn(
                "flex flex-col items-start gap-2 rounded-lg border border-border p-4 text-left transition-colors hover:bg-surface-raised",
                chosen && "border-accent bg-surface-raised",
              )}
            >
              <Icon className={cn("size-5 text-muted-foreground", chosen && "text-accent")} />
              <div className="text-sm font-medium">{label}</div>
              <div className="text-xs text-muted-foreground">{description}</div>
            </button>
          );
        })}
      </div>
      <div className="flex flex-col gap-1.5">
        <input
          value={name}
          placeholder="Project name"
          onChange={(event) => {
            setName(event.target.value);
            setError(null);
          }}
          onKeyDown={(event) => {
            if (event.key === "Enter" && !isInputMethodKey(event.nativeEvent)) void create();
          }}
          className={cn(
            "h-9 w-full rounded-md border border-input bg-transparent px-3 text-sm outline-none placeholder:text-muted-foreground focus-visible:ring-2 focus-visible:ring-ring/50",
            error !== null && "border-destructive",
          )}
        />
        {error !== null && <p className="text-xs text-destructive">{error}</p>}
      </div>
      <Button onClick={() => void create()} disabled={!canCreate(template, name, creating)} className={accentButtonClass}>
        {creating ? "Creating..." : "Create"}
      </Button>
    </div>
  );
}
