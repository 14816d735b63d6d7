import { Ban, Check, FilePlus, Loader2, Pencil, Trash2 } from "lucide-react";
import { useMemo, type ReactNode } from "react";
import { Button } from "../../../ui";
import { CopyButton } from "./CopyButton";
import { addedLines, diffLines, type DiffLine } from "./diffLines";
import { DiffView } from "./DiffView";
import type { ApprovalRequest } from "./panelTypes";

export interface ApprovalCardProps {
  request: ApprovalRequest;
  /** The card's action is running: both buttons wait. */
  running: boolean;
  /**
   * The call is no longer in the last message (a new question was sent): its approval can't be
   * answered any more, so neither button can act.
   */
  dropped: boolean;
  onApprove(request: ApprovalRequest): void;
  onDeny(request: ApprovalRequest): void;
}

function text(request: ApprovalRequest, key: string): string {
  const value = request.input[key];
  return typeof value === "string" ? value : "";
}

function CardFrame({ title, content, buttons }: { title: ReactNode; content: ReactNode; buttons: ReactNode }) {
  return (
    <div className="my-1.5 overflow-hidden rounded-md border border-border">
      <div className="flex min-w-0 items-center gap-2 border-b border-border bg-surface-raised px-3 py-2 text-xs font-medium [&>svg]:size-3.5 [&>svg]:shrink-0">
        {title}
      </div>
      <div className="bg-surface-raised">{content}</div>
      <div className="flex items-center gap-2 border-t border-border px-3 py-2">{buttons}</div>
    </div>
  );
}

function CardButtons({
  request,
  running,
  dropped,
  onApprove,
  onDeny,
  accept,
}: ApprovalCardProps & { accept: { label: string; icon: ReactNode; variant: "default" | "destructive"; refuse: string } }) {
  return (
    <>
      <Button size="xs" variant={accept.variant} disabled={running || dropped} onClick={() => onApprove(request)}>
        {running ? <Loader2 className="animate-spin" /> : accept.icon}
        {accept.label}
      </Button>
      <Button size="xs" variant="ghost" className="text-muted-foreground" disabled={running || dropped} onClick={() => onDeny(request)}>
        <Ban />
        {accept.refuse}
      </Button>
    </>
  );
}

const APPROVE = { label: "Approve", icon: <Check />, variant: "default", refuse: "Deny" } as const;

/** A card for a change of a file's text: the change as a diff, and its new text to copy. */
function ChangeCard({ icon, title, copyText, lines, ...props }: ApprovalCardProps & { icon: ReactNode; title: string; copyText: string; lines: readonly DiffLine[] }) {
  return (
    <CardFrame
      title={
        <>
          {icon}
          <span className="min-w-0 flex-1 truncate">{title}</span>
          <CopyButton text={copyText} />
        </>
      }
      content={<DiffView lines={lines} />}
      buttons={<CardButtons {...props} accept={APPROVE} />}
    />
  );
}

export function EditApprovalCard(props: ApprovalCardProps) {
  const path = text(props.request, "path");
  const oldString = text(props.request, "old_string");
  const newString = text(props.request, "new_string");
  const lines = useMemo(() => (oldString === "" ? addedLines(newString) : diffLines(oldString, newString)), [oldString, newString]);
  const title = `${oldString === "" ? "Append to " : "Edit "}${path}`;
  return <ChangeCard {...props} icon={<Pencil className="text-blue-500" />} title={title} copyText={newString} lines={lines} />;
}

export function CreateApprovalCard(props: ApprovalCardProps) {
  const path = text(props.request, "path");
  const content = text(props.request, "content");
  const lines = useMemo(() => addedLines(content), [content]);
  return <ChangeCard {...props} icon={<FilePlus className="text-green-500" />} title={`Create ${path}`} copyText={content} lines={lines} />;
}

export function DeleteApprovalCard(props: ApprovalCardProps) {
  const path = text(props.request, "path");
  return (
    <CardFrame
      title={
        <>
          <Trash2 className="text-red-500" />
          <span className="min-w-0 break-all">{`Delete ${path}`}</span>
        </>
      }
      content={
        <p className="p-3 text-xs text-muted-foreground">
          This will permanently delete <span className="font-mono break-all text-foreground">{path}</span>
        </p>
      }
      buttons={<CardButtons {...props} accept={{ label: "Delete", icon: <Trash2 />, variant: "destructive", refuse: "Cancel" }} />}
    />
  );
}

/** The card for a call waiting on the user's approval. */
export function ApprovalCard(props: ApprovalCardProps) {
  switch (props.request.toolName) {
    case "editFile":
      return <EditApprovalCard {...props} />;
    case "createFile":
      return <CreateApprovalCard {...props} />;
    case "deleteFile":
      return <DeleteApprovalCard {...props} />;
  }
}
