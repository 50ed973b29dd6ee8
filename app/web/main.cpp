// The web page's program: one window at a time, on the HID system the user chose last.
#include "app/web/session.h"

int main() {
    lunafer::web::SessionChoice choice;
    for (;;) {
        choice = lunafer::web::RunSession(choice);
    }
}
