#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace lunafer::testing {

// One control of an extended dialog template as the resource holds it. Texts are UTF-8; a class
// or text given by number reads "#" and the number (the classes Button and Static by name).
struct ResourceControl {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    int id = 0;
    std::string className;
    std::string text;
};

struct ResourceDialog {
    std::uint32_t style = 0;
    std::uint32_t exStyle = 0;
    int x = 0, y = 0, width = 0, height = 0;
    std::string caption;
    int fontPoints = 0;
    int fontWeight = 0;
    bool fontItalic = false;
    int fontCharset = 0;
    std::string fontFace;
    std::vector<ResourceControl> controls;
};

// Reads a DLGTEMPLATEEX; nullopt when the bytes are not one.
std::optional<ResourceDialog> ParseDialogTemplateEx(const void* data, std::size_t size);

}  // namespace lunafer::testing
