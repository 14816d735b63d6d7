// Classes shared by the drop-down and context menus.
export const menuContentClass =
  "z-50 min-w-[8rem] overflow-hidden rounded-md border border-border bg-popover p-1 text-popover-foreground shadow-md";
export const menuItemClass =
  "relative flex cursor-default items-center gap-2 rounded-sm px-2 py-1.5 text-sm outline-none select-none focus:bg-surface-raised data-[disabled]:pointer-events-none data-[disabled]:opacity-50 [&_svg]:pointer-events-none [&_svg]:shrink-0 [&_svg:not([class*='size-'])]:size-4";
export const menuLabelClass = "px-2 py-1.5 text-sm font-medium";
export const menuSeparatorClass = "-mx-1 my-1 h-px bg-border";

export type MenuItemVariant = "default" | "destructive";

/** An item's classes: destructive items keep their colour under the keyboard focus too. */
export function menuItemClasses(variant: MenuItemVariant): string {
  return variant === "destructive" ? `${menuItemClass} text-destructive focus:text-destructive` : menuItemClass;
}
