#include "app/win32/lunafer_app.h"

#include <commctrl.h>

#include <memory>
#include <vector>

#include "app/win32/debug_channel_sink.h"
#include "app/win32/lunafer_host.h"
#include "app/win32/window_options.h"
#include "hid/win32/wide_text.h"
#include "stack/hid_stack.h"
#include "ui/win32/main_dialog.h"

namespace lunafer::win32 {
namespace {

// The program's arguments after its name, as the C runtime split them before the program began
// (CommandLineToArgvW would load the shell's library at start for this alone).
std::vector<std::wstring> Arguments() {
    std::vector<std::wstring> arguments;
    for (int i = 1; __wargv != nullptr && i < __argc; ++i) {
        arguments.emplace_back(__wargv[i]);
    }
    return arguments;
}

}  // namespace

CLunaferApp theApp;

int CLunaferApp::InitInstance(HINSTANCE instance) {
    INITCOMMONCONTROLSEX controls{};
    controls.dwSize = sizeof(controls);
    controls.dwICC = ICC_WIN95_CLASSES;
    ::InitCommonControlsEx(&controls);

    // The restart manager may restart the program, which needs no command line for it; recovery,
    // autosave and reopening files stay off.
    ::RegisterApplicationRestart(nullptr, 0);

    const WindowOptions options = ParseWindowOptions(Arguments());
    if (!options.error.empty()) {
        ::MessageBoxW(nullptr, options.error.c_str(), L"Lunafer", MB_OK | MB_ICONERROR);
        return 2;
    }
    // The core's warnings, and with --verbose its debug lines: the debugger output and standard error.
    static DebugChannelSink sink(options.verbose);
    diag::InstallSink(&sink);
    LunaferHost host;
    auto built = stack::HidStack::Build(PlanOf(options), host);
    if (const auto* failure = std::get_if<stack::HidStack::Failure>(&built)) {
        ::MessageBoxW(nullptr, Utf8ToWide(failure->text).c_str(), L"Lunafer", MB_OK | MB_ICONERROR);
        return 2;
    }
    stack::HidStack& hid = *std::get<std::unique_ptr<stack::HidStack>>(built);
    MainDialog dlg(instance, hid.hid(), host.Hooks(hid));
    // OK and Cancel both end a run that went as it should; a replay that departed ends it with 2.
    const INT_PTR ended = dlg.DoModal();
    const bool departed = hid.End().has_value();
    return ended == -1 ? WINDOW_NOT_CREATED : departed ? 2 : 0;
}

}  // namespace lunafer::win32
