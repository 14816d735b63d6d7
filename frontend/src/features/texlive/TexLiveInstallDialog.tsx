import { Download, LoaderCircle, X } from "lucide-react";
import { Button, Dialog, DialogClose, DialogContent, DialogDescription, DialogFooter, DialogHeader, DialogTitle } from "../../ui";

export interface TexLiveInstallDialogProps {
  open: boolean;
  isInstalling: boolean;
  installPhase: string | null;
  onInstall: () => void;
  onDismiss: () => void;
}

export function TexLiveInstallDialog({ open, isInstalling, installPhase, onInstall, onDismiss }: TexLiveInstallDialogProps) {
  // While the installer runs the dialog cannot be closed: it shows the run.
  const refuseWhileInstalling = (event: Event) => {
    if (isInstalling) event.preventDefault();
  };
  return (
    <Dialog open={open} onOpenChange={(next) => !next && !isInstalling && onDismiss()}>
      <DialogContent
        className="max-w-[calc(100%-2rem)] sm:max-w-lg"
        onEscapeKeyDown={refuseWhileInstalling}
        onPointerDownOutside={refuseWhileInstalling}
        onInteractOutside={refuseWhileInstalling}
        data-testid="texlive-dialog"
      >
        {isInstalling ? (
          <>
            <DialogHeader className="text-center sm:text-left">
              <DialogTitle>Installing TeX Live</DialogTitle>
              <DialogDescription>This may take several minutes. Please don't close the app.</DialogDescription>
            </DialogHeader>
            <div className="flex items-center gap-2 text-sm text-muted-foreground">
              <LoaderCircle className="size-4 animate-spin" />
              <span>{installPhase ?? "Starting..."}</span>
            </div>
          </>
        ) : (
          <>
            <DialogHeader className="text-center sm:text-left">
              <DialogTitle className="flex items-center gap-2">
                <Download className="size-5" />
                Install TeX Live
              </DialogTitle>
              <DialogDescription>
                TeX Live is required to compile LaTeX documents. This is a one-time download (~120 MB). Additional
                packages are installed automatically as needed.
              </DialogDescription>
            </DialogHeader>
            <DialogFooter className="justify-between sm:justify-between">
              <Button variant="ghost" onClick={onDismiss}>
                Later
              </Button>
              <Button onClick={onInstall}>Install TeX Live</Button>
            </DialogFooter>
            <DialogClose className="absolute top-4 right-4 rounded-sm opacity-70 transition-opacity hover:opacity-100">
              <X className="size-4" />
              <span className="sr-only">Close</span>
            </DialogClose>
          </>
        )}
      </DialogContent>
    </Dialog>
  );
}
