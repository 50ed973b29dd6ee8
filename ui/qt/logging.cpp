#include "ui/qt/logging.h"

Q_LOGGING_CATEGORY(lcLunafer, "lunafer")
