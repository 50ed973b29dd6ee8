#include "app/linux/run.h"

int main(int argc, char** argv) {
    return lunafer::app::RunLunafer(argc, argv);
}
