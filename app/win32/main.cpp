#include <windows.h>

#include "app/win32/lunafer_app.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE /*previous*/, PWSTR /*commandLine*/, int /*show*/) {
    return lunafer::win32::theApp.InitInstance(instance);
}
