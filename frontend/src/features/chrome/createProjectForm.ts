// Rules of the welcome screen's new-project form.

export function canCreate(templateId: string | null, name: string, creating: boolean): boolean {
  return templateId !== null && name.trim() !== "" && !creating;
}

/** The text shown for a failed creation: a command's rejection is a plain text. */
export function failureText(reason: unknown): string {
  if (typeof reason === "object" && reason !== null && "message" in reason && typeof reason.message === "string") {
    return reason.message;
  }
  return String(reason);
}
