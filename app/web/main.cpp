// The web page's program: one window at a time, on the HID system the user chose last.
#include "app/web/notice_sink.h"
#include "app/web/session.h"

int main() {
    static lunafer::web::NoticeSink sink;
    lunafer::diag::InstallSink(&sink);
    lunafer::web::SessionChoice choice;
    for (;;) {
        choice = lunafer::web::RunSession(choice);
    }
}
