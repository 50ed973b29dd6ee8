// lunaferctl's JSON objects, nested as the fuzzer likes with any keys and device bytes: the output
// is one valid JSON text, ASCII only, whose strings read back as the decoded keys and texts.
#include "cli/json_object.h"
#include "fuzz/fuzz_input.h"
#include "fuzz/json_check.h"
#include "text/device_text.h"

using namespace lunafer;

namespace {

constexpr int MAX_DEPTH = 4;
constexpr int MAX_MEMBERS = 8;
constexpr std::size_t MAX_TEXT = 40;

// Adds members from the input; `strings` gets what each string in the output must read back as.
cli::JsonObject Build(fuzz::FuzzInput& in, int depth, std::vector<std::u32string>& strings) {
    cli::JsonObject json;
    const int members = in.Range(0, MAX_MEMBERS);
    for (int i = 0; i < members && !in.empty(); ++i) {
        const int kind = in.Range(0, 5);
        const std::string_view key = in.Piece(MAX_TEXT);
        strings.push_back(DecodeDeviceText(key));
        switch (kind) {
            case 0: {
                const std::string_view bytes = in.Piece(MAX_TEXT);
                strings.push_back(DecodeDeviceText(bytes));
                json.Text(key, bytes);
                break;
            }
            case 1:
                json.Number(key, in.Int64());
                break;
            case 2:
                json.Bool(key, in.Bool());
                break;
            case 3:
                json.Null(key);
                break;
            case 4:
                if (depth < MAX_DEPTH) {
                    json.Object(key, Build(in, depth + 1, strings));
                } else {
                    json.Null(key);
                }
                break;
            default: {
                std::vector<cli::JsonObject> values;
                const int count = depth < MAX_DEPTH ? in.Range(0, 3) : 0;
                for (int n = 0; n < count; ++n) {
                    values.push_back(Build(in, depth + 1, strings));
                }
                json.Array(key, values);
                break;
            }
        }
    }
    return json;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    fuzz::FuzzInput in(data, size);
    std::vector<std::u32string> expected;
    const std::string json = Build(in, 0, expected).str();
    for (const char c : json) {
        fuzz::Check(static_cast<std::uint8_t>(c) < 0x80);
    }
    std::vector<std::u32string> strings;
    fuzz::Check(fuzz::JsonReader(json).Read(strings));
    fuzz::Check(strings == expected);
    return 0;
}
