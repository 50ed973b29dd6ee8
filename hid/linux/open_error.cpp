#include "hid/linux/open_error.h"

#include <cerrno>

namespace lunafer::linux_hid {

OpenError OpenErrorFromErrno(int error) {
    switch (error) {
        case 0:
            return OpenError::None;
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return OpenError::NotFound;
        case EACCES:
        case EPERM:
        case EROFS:
            return OpenError::PermissionDenied;
        case EBUSY:
            return OpenError::Busy;
        default:
            return OpenError::Other;
    }
}

}  // namespace lunafer::linux_hid
