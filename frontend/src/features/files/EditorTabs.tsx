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
  const strip = useRef<HTMLDivElement>(null);
  // A file opened from the tree, an error row or the PDF comes to a tab that may lie beyond the
  // strip's scrolled part: it is brought into view, or no tab would show which file is shown. After
  // the paint, so that opening a file does not wait for the strip's layout.
  useEffect(() => {
    const element = strip.current;
    const active = element?.querySelector<HTMLElement>('[aria-selected="true"]');
    if (element && active) revealSideways(element, active);
  }, [activeTab]);
  if (tabs.length === 0) return null;
  return (
    <div ref={strip} role="tablist" className="flex h-10 shrink-0 items-stretch overflow-x-auto overflow-y-hidden bg-sidebar">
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

// Only the strip scrolls: scrollIntoView would move the panes around it as well.
function revealSideways(strip: HTMLElement, tab: HTMLElement): void {
  const shown = strip.getBoundingClientRect();
  const box = tab.getBoundingClientRect();
  if (box.left < shown.left) strip.scrollLeft -= shown.left - box.left;
  else if (box.right > shown.right) strip.scrollLeft += box.right - shown.right;
}

interface EditorTabProps {
  tab: Tab;
  active: boolean;
  onSelect: () => void;
  onClose: () => void;
}

function EditorTab({ tab, active, onSelect, onClose }: EditorTabProps) {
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
