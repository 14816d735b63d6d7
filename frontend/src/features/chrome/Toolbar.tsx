import { BookOpen, ChevronDown, FolderOpen, Monitor, Moon, Play, Square, Sun } from "lucide-react";
import type { SessionUser } from "../../api/types";
import { cn } from "../../lib/cn";
import {
  Button,
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuTrigger,
  VerticalSeparator,
  WithTooltip,
} from "../../ui";
import { useTheme, type ThemeChoice } from "../theme";
import { AccountMenu, type AccountMenuProps } from "./AccountMenu";

export const ENGINES = ["pdflatex", "xelatex", "lualatex"] as const;

const THEME_CHOICES: { value: ThemeChoice; label: string; Icon: typeof Sun }[] = [
  { value: "light", label: "Light", Icon: Sun },
  { value: "dark", label: "Dark", Icon: Moon },
  { value: "system", label: "System", Icon: Monitor },
];

export interface ToolbarProps extends Omit<AccountMenuProps, "userInfo"> {
  onOpenFolder: () => void;
  onCompile: () => void;
  /** When given, the button stops a running compile instead of sitting disabled. */
  onStopCompile?: () => void;
  isCompiling: boolean;
  engine: string;
  onEngineChange: (engine: string) => void;
  projectName?: string | null;
  /** The account menu shows only while someone is signed in. */
  userInfo?: SessionUser | null;
  showCitationAgent?: boolean;
  onToggleCitationAgent?: () => void;
}

const checkMark = <span className="ml-auto text-accent">✓</span>;

export function Toolbar(props: ToolbarProps) {
  const { onOpenFolder, projectName, engine, onEngineChange, onToggleCitationAgent, showCitationAgent, userInfo } = props;
  return (
    <header className="flex h-12 shrink-0 items-center gap-2 border-b border-border bg-toolbar px-3 backdrop-blur-md select-none">
      <WithTooltip label="Open folder">
        <Button variant="ghost" size="sm" onClick={onOpenFolder}>
          <FolderOpen />
          Open
        </Button>
      </WithTooltip>
      <VerticalSeparator />

      <div className="flex min-w-0 flex-1 justify-center">
        {projectName ? (
          <span className="truncate text-[13px] font-medium">{projectName}</span>
        ) : (
          <span className="font-serif text-base text-muted-foreground italic">Lumeno</span>
        )}
      </div>

      <DropdownMenu>
        <DropdownMenuTrigger asChild>
          <Button variant="ghost" size="sm" className="font-mono text-xs">
            {engine}
            <ChevronDown className="size-3" />
          </Button>
        </DropdownMenuTrigger>
        <DropdownMenuContent align="end">
          {ENGINES.map((choice) => (
            <DropdownMenuItem key={choice} className="font-mono text-xs" onSelect={() => onEngineChange(choice)}>
              {choice}
              {choice === engine && checkMark}
            </DropdownMenuItem>
          ))}
        </DropdownMenuContent>
      </DropdownMenu>

      <CompileButton {...props} />

      {onToggleCitationAgent && (
        <WithTooltip label="Agent (Ctrl+Shift+K)">
          <Button
            variant="ghost"
            size="sm"
            onClick={onToggleCitationAgent}
            className={showCitationAgent ? "text-foreground" : "text-muted-foreground"}
          >
            <BookOpen />
            Agent
          </Button>
        </WithTooltip>
      )}
      <VerticalSeparator />

      <ThemeMenu />
      {userInfo && <AccountMenu {...props} userInfo={userInfo} />}
    </header>
  );
}

function CompileButton({ isCompiling, onCompile, onStopCompile }: ToolbarProps) {
  return (
    <WithTooltip label={isCompiling ? "Stop compilation" : "Compile (Ctrl+Enter)"}>
      <Button
        size="sm"
        disabled={isCompiling && !onStopCompile}
        onClick={isCompiling ? onStopCompile : onCompile}
        className={cn(
          isCompiling
            ? "bg-surface-raised text-foreground hover:bg-surface-raised/80"
            : "bg-primary text-primary-foreground hover:bg-primary/90",
        )}
      >
        {isCompiling ? <Square className="size-3 fill-current" /> : <Play className="size-3 fill-current" />}
        {isCompiling ? "Compiling" : "Compile"}
      </Button>
    </WithTooltip>
  );
}

function ThemeMenu() {
  const { theme, resolvedTheme, setTheme } = useTheme();
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <Button variant="ghost" size="icon-sm" aria-label="Theme">
          {resolvedTheme === "dark" ? <Moon /> : <Sun />}
        </Button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end">
        {THEME_CHOICES.map(({ value, label, Icon }) => (
          <DropdownMenuItem key={value} onSelect={() => setTheme(value)}>
            <Icon />
            {label}
            {value === theme && checkMark}
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
