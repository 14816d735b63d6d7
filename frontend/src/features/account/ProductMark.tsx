import { cn } from "../../lib/cn";

/** The product's mark: a chevron on the brand square. */
export function ProductMark({ chevron = "#000", className }: { chevron?: string; className?: string }) {
  return (
    <svg viewBox="0 0 512 512" aria-hidden className={cn("size-9 shrink-0", className)}>
      <rect width="512" height="512" rx="114" fill="#4338ca" />
      <path d="M180,140l152,116-152,116" fill="none" stroke={chevron} strokeWidth="48" strokeLinecap="square" />
    </svg>
  );
}
