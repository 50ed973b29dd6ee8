#include "ui/reading_order.h"

#include <algorithm>

namespace lunafer {
namespace {

// The height of one line of the dialog font's text, in dialog units.
constexpr int kLineHeight = 8;

}  // namespace

std::vector<std::size_t> ReadingOrder(const DialogTemplate& dialog) {
    std::vector<std::size_t> byTop(dialog.controls.size());
    for (std::size_t i = 0; i < byTop.size(); ++i) {
        byTop[i] = i;
    }
    const auto at = [&](std::size_t i) -> const ControlTemplate& { return dialog.controls[i]; };
    std::stable_sort(byTop.begin(), byTop.end(), [&](std::size_t a, std::size_t b) {
        return at(a).y != at(b).y ? at(a).y < at(b).y : at(a).x < at(b).x;
    });
    std::vector<std::size_t> order;
    order.reserve(byTop.size());
    auto next = byTop.begin();
    while (next != byTop.end()) {
        const int rowTop = at(*next).y;
        const auto rowEnd =
            std::find_if(next, byTop.end(), [&](std::size_t i) { return at(i).y >= rowTop + kLineHeight; });
        std::vector<std::size_t> row(next, rowEnd);
        std::stable_sort(row.begin(), row.end(), [&](std::size_t a, std::size_t b) { return at(a).x < at(b).x; });
        order.insert(order.end(), row.begin(), row.end());
        next = rowEnd;
    }
    return order;
}

}  // namespace lunafer
