#include "ui/web/window_markup.h"

#include "text/utf8.h"
#include "ui/control_descriptions.h"
#include "ui/reading_order.h"
#include "ui/resource_ids.h"

namespace lunafer::web {
namespace {

bool IsButton(const ControlTemplate& control) {
    return control.kind == ControlKind::PushButton || control.kind == ControlKind::DefPushButton;
}

// A rectangle in dialog units as the page reads it: "x y width height".
std::string DialogUnits(int x, int y, int width, int height) {
    return std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(width) + " " + std::to_string(height);
}

// The rectangle as the style sheet's custom properties.
std::string UnitProperties(int x, int y, int width, int height) {
    return "--x: " + std::to_string(x) + "; --y: " + std::to_string(y) + "; --w: " + std::to_string(width) +
           "; --h: " + std::to_string(height) + ";";
}

void AppendControl(std::string& out, const ControlTemplate& control, std::size_t index) {
    const std::string common = " data-control-id=\"" + std::to_string(control.id) + "\" data-index=\"" +
                               std::to_string(index) + "\" data-du=\"" +
                               DialogUnits(control.x, control.y, control.width, control.height) + "\"" +
                               (IsChineseText(control.text) ? " lang=\"zh-CN\"" : "");
    const std::string text = HtmlEscaped(control.text);
    if (IsButton(control)) {
        out += "<button type=\"button\" class=\"control button\"" + common + ">" + text + "</button>\n";
    } else if (control.id == -1 && control.kind == ControlKind::CentredText) {
        out += "<div class=\"control rule\" role=\"separator\"" + common + " data-text=\"" + text + "\"></div>\n";
    } else if (control.id == -1) {
        out += "<span class=\"control label\"" + common + ">" + text + "</span>\n";
    } else {
        out += "<output class=\"control text\" id=\"lf-control-" + std::to_string(control.id) + "\"" + common +
               " aria-label=\"" + HtmlEscaped(ControlName(control.id)) + "\" aria-live=\"off\"" +
               (IsAnnouncedText(control.id) ? " data-announced" : "") + ">" + text + "</output>\n";
    }
}

}  // namespace

bool IsAnnouncedText(int controlId) {
    return controlId == IDC_CONN_STATUS || controlId == IDC_DONGLE_STATE || controlId == IDC_KEYBOARD_STATE;
}

std::string ClientMarkup(const DialogTemplate& dialog) {
    std::string out = "<div class=\"client\" data-du=\"" + DialogUnits(0, 0, dialog.width, dialog.height) + "\">\n";
    for (std::size_t index : ReadingOrder(dialog)) {
        AppendControl(out, dialog.controls[index], index);
    }
    out += "</div>";
    return out;
}

std::string ClientStyle(const DialogTemplate& dialog) {
    std::string out = ".window { " + UnitProperties(0, 0, dialog.width, dialog.height) + " }\n";
    for (std::size_t index = 0; index < dialog.controls.size(); ++index) {
        const ControlTemplate& control = dialog.controls[index];
        out += ".client > [data-index=\"" + std::to_string(index) + "\"] { " +
               UnitProperties(control.x, control.y, control.width, control.height) + " }\n";
    }
    return out;
}

bool IsChineseText(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        const std::optional<char32_t> c = NextUtf8(utf8, at);
        if (!c) {
            ++at;  // not UTF-8 there: no character of any block
            continue;
        }
        if ((*c >= 0x2E80 && *c <= 0x9FFF) || (*c >= 0xF900 && *c <= 0xFAFF) || (*c >= 0xFF00 && *c <= 0xFFEF)) {
            return true;
        }
    }
    return false;
}

std::string HtmlEscaped(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

}  // namespace lunafer::web
