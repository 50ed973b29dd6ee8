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
// dialog sets, named by ControlName and marked data-announced where IsAnnouncedText. A text with
// Chinese characters is marked lang="zh-CN" (IsChineseText), as the page marks the texts it sets.
std::string ClientMarkup(const DialogTemplate& dialog);

// The client area's rectangles in dialog units as style rules, written into the page's style sheet
// when the site is built: --x, --y, --w and --h on the window (.window: the client area's size)
// and on each control of .client (by data-index), from which the style sheet places the window by
// the dialog font's base units before any script has run.
std::string ClientStyle(const DialogTemplate& dialog);

// Whether `utf8` holds a character of the CJK blocks (U+2E80 to U+9FFF, U+F900 to U+FAFF, U+FF00
// to U+FFEF): the texts a screen reader reads with a Chinese voice, and for which the browser
// picks a Chinese face.
bool IsChineseText(std::string_view utf8);

// `text` for HTML's text and quoted attribute values: &, <, >, " and ' as character references.
std::string HtmlEscaped(std::string_view text);

}  // namespace lunafer::web
