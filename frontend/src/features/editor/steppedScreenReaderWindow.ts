// The editor keeps a window of the text around the caret in its hidden input box, for screen
// readers: the page of ten lines (as wrapped) that holds the caret. Where that page held more than
// 500 characters before the caret (in any dense text: ten wrapped lines are often 600 characters),
// the component cut the window at exactly 500, so its start followed the caret and every typed
// character made the box's whole value new, set by script. WebKit repaints the whole view after a
// script sets the value of the focused field, so each key repainted the whole window. Here the
// window's start moves in steps of 500 characters and only past 750, so typing at the caret changes
// the value only by what the typing itself put into the box, and the box is rewritten once every
// few hundred characters. The window stays within the same page, at most 750 characters before the
// caret.
import { SimplePagedScreenReaderStrategy } from "monaco-editor/editor/browser/controller/editContext/screenReaderUtils";
import type { ScreenReaderContentState, ScreenReaderViewModel } from "monaco-editor/editor/browser/controller/editContext/screenReaderUtils";

const LIMIT = 500;

/** Characters dropped from the front of the `length` characters before the caret: whole steps. */
export function steppedCut(length: number): number {
  return length <= LIMIT ? 0 : Math.floor((length - LIMIT / 2) / LIMIT) * LIMIT;
}

/** The window cut as above, from the same window uncut. */
export function cutStepped(model: ScreenReaderViewModel, whole: ScreenReaderContentState): ScreenReaderContentState {
  const low = Math.min(whole.selectionStart, whole.selectionEnd);
  const high = Math.max(whole.selectionStart, whole.selectionEnd);
  const cut = steppedCut(low);
  let text = whole.value.slice(low, high);
  if (text.length > 2 * LIMIT) text = `${text.slice(0, LIMIT)}\u2026${text.slice(text.length - LIMIT)}`;
  const pretext = whole.value.slice(cut, low);
  const posttext = whole.value.slice(high, high + LIMIT);
  // The window's text has "\n" line ends; the position counts the model's own.
  const newlinesCut = whole.value.slice(0, cut).split("\n").length - 1;
  const start =
    cut === 0
      ? whole.startPositionWithinEditor
      : model.modifyPosition(whole.startPositionWithinEditor, cut + newlinesCut * (model.model.getEOL().length - 1));
  const ltr = whole.selectionStart <= whole.selectionEnd;
  return {
    ...whole,
    value: pretext + text + posttext,
    selectionStart: ltr ? pretext.length : pretext.length + text.length,
    selectionEnd: ltr ? pretext.length + text.length : pretext.length,
    startPositionWithinEditor: start,
    newlineCountBeforeSelection: whole.selection.startLineNumber - start.lineNumber,
  };
}

/** Makes every editor of the page cut its screen-reader window in steps; once per page. */
export function installSteppedScreenReaderWindow(): void {
  const prototype = SimplePagedScreenReaderStrategy.prototype;
  const uncut = prototype.fromEditorSelection;
  prototype.fromEditorSelection = function (model, selection, linesPerPage, trimLongText) {
    const whole = uncut.call(this, model, selection, linesPerPage, false);
    return trimLongText ? cutStepped(model, whole) : whole;
  };
}
