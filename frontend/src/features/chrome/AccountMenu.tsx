import { Download, LogOut, RefreshCw, RotateCw } from "lucide-react";
import { useState } from "react";
import type { SessionUser } from "../../api/types";
import {
  DropdownMenu,
  DropdownMenuContent,
  DropdownMenuItem,
  DropdownMenuLabel,
  DropdownMenuSeparator,
  DropdownMenuTrigger,
} from "../../ui";
import type { UpdateStatus } from "../updates";
import { avatarInitial } from "./avatar";

export interface AccountMenuProps {
  userInfo: SessionUser;
  onSignOut?: () => void;
  onRefreshAccount?: () => void;
  updateStatus?: UpdateStatus;
  updateVersion?: string | null;
  updateProgress?: number;
  onDownloadUpdate?: () => void;
  onRestartToUpdate?: () => void;
}

export function AccountMenu({
  userInfo,
  onSignOut,
  onRefreshAccount,
  updateStatus,
  updateVersion,
  updateProgress = 0,
  onDownloadUpdate,
  onRestartToUpdate,
}: AccountMenuProps) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button
          type="button"
          aria-label="Account"
          className="size-7 shrink-0 overflow-hidden rounded-full ring-1 ring-border outline-none focus-visible:ring-2 focus-visible:ring-ring/50"
        >
          <Avatar user={userInfo} />
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align="end" className="w-56">
        <DropdownMenuLabel className="font-normal">
          <div className="truncate text-sm font-medium">{userInfo.name}</div>
          <div className="truncate text-xs text-muted-foreground">{userInfo.email}</div>
        </DropdownMenuLabel>
        {onRefreshAccount && (
          <DropdownMenuItem onSelect={onRefreshAccount}>
            <RefreshCw />
            Refresh account
          </DropdownMenuItem>
        )}
        {updateStatus === "update-available" && onDownloadUpdate && (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={onDownloadUpdate} className="text-blue-500 focus:text-blue-500">
              <Download />
              {`Update available (v${updateVersion})`}
            </DropdownMenuItem>
          </>
        )}
        {updateStatus === "downloading" && (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem disabled>
              <Download className="animate-pulse" />
              {`Downloading... ${updateProgress}%`}
            </DropdownMenuItem>
          </>
        )}
        {updateStatus === "ready" && onRestartToUpdate && (
          <>
            <DropdownMenuSeparator />
            <DropdownMenuItem onSelect={onRestartToUpdate} className="text-green-500 focus:text-green-500">
              <RotateCw />
              Restart to update
            </DropdownMenuItem>
          </>
        )}
        {onSignOut && (
          <DropdownMenuItem variant="destructive" onSelect={onSignOut}>
            <LogOut />
            Sign out
          </DropdownMenuItem>
        )}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}

/** The user's picture, or the initial on the accent colour when there is none or it fails to load. */
function Avatar({ user }: { user: SessionUser }) {
  const [failedImage, setFailedImage] = useState<string | null>(null);
  if (user.image && user.image !== failedImage) {
    const image = user.image;
    return (
      <img
        src={image}
        alt={user.name ?? ""}
        referrerPolicy="no-referrer"
        onError={() => setFailedImage(image)}
        className="size-full object-cover"
      />
    );
  }
  return (
    <span className="flex size-full items-center justify-center bg-accent text-xs font-medium text-accent-foreground">
      {avatarInitial(user.name)}
    </span>
  );
}
