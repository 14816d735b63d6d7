// Shared by the explorer's rows and menus.

/** Left padding of a tree row's content, in pixels. */
export function rowIndent(depth: number): number {
  return depth * 14 + 8;
}

/**
 * A closing menu would hand the focus back to where it was before it opened,
 * taking it from a name input that a menu item has just opened (whose blur
 * then submits it).
 */
export function keepFocusWhereItGoes(event: Event): void {
  event.preventDefault();
}
