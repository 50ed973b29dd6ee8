#include "ui/control_captions.h"

namespace lunafer {
namespace {

bool IsText(const ControlTemplate& control) {
    return control.kind == ControlKind::LeftText || control.kind == ControlKind::CentredText;
}

bool SameRow(const ControlTemplate& a, const ControlTemplate& b) {
    return a.y < b.y + b.height && b.y < a.y + a.height;
}

}  // namespace

const ControlTemplate* CaptionOf(const DialogTemplate& dialog, const ControlTemplate& control) {
    if (control.id == -1 || !IsText(control)) {
        return nullptr;
    }
    const ControlTemplate* nearest = nullptr;
    for (const ControlTemplate& label : dialog.controls) {
        if (label.id != -1 || !IsText(label) || label.x >= control.x || !SameRow(label, control)) {
            continue;
        }
        if (nearest == nullptr || label.x > nearest->x) {
            nearest = &label;
        }
    }
    return nearest;
}

}  // namespace lunafer
