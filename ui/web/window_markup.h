#pragma once

#include <string>

#include "ui/dialog_template.h"

namespace lunafer::web {

// Whether a change of the control's text is announced to a screen reader: the connection and
// the two pairing states; the addresses and identification lines are read when visited.
bool IsAnnouncedText(int controlId);

// The main window's client area as the page's markup, written into index.html when the site is
// built, so that the page has its window before the program runs: a .client element with the
// template's size and one element per control of the template, in the order a reader takes them
// (ReadingOrder), each with its template text, its id (data-control-id), its template index
// (data-index), by which the window host places it, and its rectangle in dialog units (data-du,
// "x y width height"), by which the page places it before the program has started:
// a button; a label (a left text with id -1); a separator (a centred text with id -1), whose
// dashes the style sheet draws from data-text and no reader reads; an <output> for each text the
// dialog sets, named by ControlName and marked data-announced where IsAnnouncedText.
std::string ClientMarkup(const DialogTemplate& dialog);

// `text` for HTML's text and quoted attribute values: &, <, >, " and ' as character references.
std::string HtmlEscaped(std::string_view text);

}  // namespace lunafer::web
