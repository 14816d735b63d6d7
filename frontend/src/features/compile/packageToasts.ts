import { toast } from "sonner";
import type { CompileEvent } from "../../api/types";

type PackageInstallEvent = Extract<CompileEvent, { type: "PackageInstall" }>;

/** Where the compile store shows package toasts; tests pass their own. */
export interface PackageToasts {
  loading(id: string, text: string): void;
  success(id: string, text: string, durationMs: number): void;
  error(id: string, text: string, durationMs: number): void;
}

export const sonnerPackageToasts: PackageToasts = {
  loading: (id, text) => toast.loading(text, { id, duration: Infinity }),
  success: (id, text, duration) => toast.success(text, { id, duration }),
  error: (id, text, duration) => toast.error(text, { id, duration }),
};

/** Every toast of one file shares its id, so each replaces the one before in place. */
export function showPackageToast(toasts: PackageToasts, event: PackageInstallEvent): void {
  const id = `pkg-${event.file ?? ""}`;
  switch (event.status) {
    case "resolving":
      return toasts.loading(id, `Resolving package for ${event.file ?? ""}...`);
    case "installing":
      return toasts.loading(id, `Installing ${event.package ?? ""}...`);
    case "installed":
      return toasts.success(id, `Installed ${event.package ?? ""}`, 4000);
    case "failed":
      return toasts.error(id, event.message || "Failed to install package", 5000);
    case "retrying":
      return;
  }
}
