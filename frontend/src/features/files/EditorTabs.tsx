// The strip of open files above the editor.
import { FileText, X } from "lucide-react";
import { type KeyboardEvent, type MouseEvent, useEffect, useRef } from "react";
import { cn } from "../../lib/cn";
import type { Tab } from "./openFilesStore";

export interface EditorTabsProps {
  tabs: readonly Tab[];
  activeTab: string | null;
  onSelectTab: (path: string) => void;
  onCloseTab: (path: string) => void;
}

export function EditorTabs({ tabs, activeTab, onSelectTab, onCloseTab }: EditorTabsProps) {
  if (tabs.length === 0) return null;
  return (
    <div role="tablist" className="flex h-10 shrink-0 items-stretch overflow-x-auto overflow-y-hidden bg-sidebar">
      {tabs.map((tab) => (
        <EditorTab
          key={tab.path}
          tab={tab}
          active={tab.path === activeTab}
          onSelect={() => onSelectTab(tab.path)}
          onClose={() => onCloseTab(tab.path)}
        />
      ))}
    </div>
  );
}

interface EditorTabProps {
  tab: Tab;
  active: boolean;
  onSelect: () => void;
  onClose: () => void;
}

function EditorTab({ tab, active, onSelect, onClose }: EditorTabProps) {
  // A tab opened or chosen from the tree may lie beyond the strip's scrolled part; the shown
  // file's tab is always in sight.
  const element = useRef<HTMLDivElement>(null);
  useEffect(() => {
    if (active) element.current?.scrollIntoView({ block: "nearest", inline: "nearest" });
  }, [active]);
  const close = (event: MouseEvent) => {
    event.stopPropagation();
    onClose();
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.target !== event.currentTarget || (event.key !== "Enter" && event.key !== " ")) return;
    event.preventDefault();
    onSelect();
  };
  return (
    <div
      ref={element}
      role="tab"
      tabIndex={0}
      aria-selected={active}
      data-dirty={tab.dirty}
      onClick={onSelect}
      onKeyDown={onKeyDown}
      className={cn(
        "group flex shrink-0 cursor-pointer items-center gap-1.5 px-3 text-[13px] whitespace-nowrap outline-none select-none focus-visible:bg-surface-raised",
        active ? "bg-panel text-foreground" : "bg-transparent text-muted-foreground",
      )}
    >
      <FileText className={cn("size-3.5 shrink-0", active && "text-accent")} />
      <span>{tab.name}</span>
      {tab.dirty && <span className="size-1.5 shrink-0 rounded-full bg-accent" />}
      <button
        type="button"
        aria-label={`Close ${tab.name}`}
        onClick={close}
        className="flex size-4 shrink-0 items-center justify-center rounded-sm opacity-0 group-hover:opacity-100 hover:bg-surface-raised focus-visible:opacity-100"
      >
        <X className="size-3" />
      </button>
    </div>
  );
}
