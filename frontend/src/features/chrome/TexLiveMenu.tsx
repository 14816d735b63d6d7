import { Download, RefreshCw } from "lucide-react";
import type { TexLiveInfo } from "../../api/types";
import { cn } from "../../lib/cn";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuRadioGroup,
  DropdownMenuRadioItem,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../ui";
import { activeInstallation, selectedInstallationPath, texLiveLabel, texLiveTriggerText } from "./texLive";

export interface TexLiveMenuProps {
  texLiveInstalls: TexLiveInfo[];
  activeTexLivePath: string | null;
  onSelectTexLive: (path: string) => void;
  onInstallTexLive: () => void;
  onRefreshTexLive: () => void;
  isInstalling: boolean;
  installPhase?: string | null;
}

export function TexLiveMenu({
  texLiveInstalls,
  activeTexLivePath,
  onSelectTexLive,
  onInstallTexLive,
  onRefreshTexLive,
  isInstalling,
  installPhase = null,
}: TexLiveMenuProps) {
  const active = activeInstallation(texLiveInstalls, activeTexLivePath);
  const selected = selectedInstallationPath(texLiveInstalls, activeTexLivePath);
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className="flex items-center gap-1.5 outline-none transition-colors hover:text-foreground">
          {isInstalling && <span className="size-1.5 animate-pulse rounded-full bg-amber-500" />}
          {!isInstalling && !active && <span className="size-1.5 rounded-full bg-red-500" />}
          {texLiveTriggerText(active, isInstalling, installPhase)}
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent side="top" align="end" className="w-72">
        <DropdownMenuLabel>TeX Live Distribution</DropdownMenuLabel>
        <DropdownMenuSeparator />
        {texLiveInstalls.length > 0 ? (
          <DropdownMenuRadioGroup value={selected ?? ""} onValueChange={onSelectTexLive}>
            {texLiveInstalls.map((install, index) => {
              const path = install.path ?? "";
              return (
                <DropdownMenuRadioItem key={`${path}#${index}`} value={path}>
                  <div className="min-w-0 flex-1">
                    <div>{texLiveLabel(install)}</div>
                    <div className="truncate font-mono text-[10px] text-muted-foreground">{path}</div>
                  </div>
                  <span className={cn("text-accent", path !== selected && "invisible")}>✓</span>
                </DropdownMenuRadioItem>
              );
            })}
          </DropdownMenuRadioGroup>
        ) : (
          <div className="px-2 py-1.5 text-sm text-muted-foreground">No TeX Live installations found</div>
        )}
        <DropdownMenuSeparator />
        <DropdownMenuItem disabled={isInstalling} onSelect={onInstallTexLive}>
          <Download />
          {isInstalling ? "Installing..." : "Install TeX Live..."}
        </DropdownMenuItem>
        <DropdownMenuItem onSelect={onRefreshTexLive}>
          <RefreshCw />
          Refresh
        </DropdownMenuItem>
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
