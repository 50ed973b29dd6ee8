#pragma once

#include "app/win32/win_app_base.h"

namespace lunafer::win32 {

// The application object: prepares the platform, runs the main dialog modally and ends.
class CLunaferApp final : public WinAppBase {
public:
    CLunaferApp();
    BOOL InitInstance() override;
};

extern CLunaferApp theApp;

}  // namespace lunafer::win32
