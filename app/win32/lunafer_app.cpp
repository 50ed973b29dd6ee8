#include "app/win32/lunafer_app.h"

#include <commctrl.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "app/win32/recorded_session.h"
#include "app/win32/window_options.h"

#include "app/win32/warning.h"
#include "hid/logging_hid_system.h"
#include "hid/win32/setupapi_hid_system.h"
#include "hid/win32/win32_device_api.h"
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
    // The core's warnings, and with --verbose its debug lines, go where Warn writes.
    static DebugChannelSink sink(options.verbose);
    diag::InstallSink(&sink);
    Win32DeviceApi deviceApi;
    SetupApiHidSystem machine(deviceApi);
    LoggingHidSystem platform(machine);
    RecordedSession session;
    if (const std::optional<std::wstring> error = session.Prepare(options, platform)) {
        ::MessageBoxW(nullptr, error->c_str(), L"Lunafer", MB_OK | MB_ICONERROR);
        return 2;
    }
    MainDialog dlg(instance, session.hid(), session.Hooks());
    // OK and Cancel both end a run that went as it should; a replay may end it with its own code.
    const INT_PTR ended = dlg.DoModal();
    session.Finish();
    return ended == -1 ? WINDOW_NOT_CREATED : session.exitCode();
}

}  // namespace lunafer::win32
