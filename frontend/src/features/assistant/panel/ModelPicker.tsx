import { Check, ChevronDown } from "lucide-react";
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from "../../../ui";
import { AGENT_MODELS, providerColor, shownModel } from "./agentModels";

function ProviderDot({ provider }: { provider: string }) {
  return <span className="size-2 shrink-0 rounded-full" style={{ backgroundColor: providerColor(provider) }} />;
}

/** The model of the next request; the current id need not be one of those offered. */
export function ModelPicker({ model, onModelChange }: { model: string; onModelChange(id: string): void }) {
  const shown = shownModel(model);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          className="flex items-center gap-1.5 rounded-md px-1.5 py-1 text-[11px] text-muted-foreground transition-colors outline-none hover:bg-white/5 hover:text-foreground"
        >
          <ProviderDot provider={shown.provider} />
          {shown.name}
          <ChevronDown className="size-3 opacity-50" />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="start" className="w-56">
        {AGENT_MODELS.map((entry) => (
          <DropdownMenuItem key={entry.id} onSelect={() => onModelChange(entry.id)}>
            <ProviderDot provider={entry.provider} />
            <span className="flex-1 text-xs">{entry.name}</span>
            {entry.id === model && <Check className="size-3 text-accent" />}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
