#include "cli/postgresql/libpq.h"

#include <dlfcn.h>

#include <cstdlib>

namespace lunafer::cli::postgresql {
namespace {

constexpr const char* LIBRARY = "libpq.so.5";

struct Loaded {
    Libpq functions;
    std::string error;  // empty once loaded
};

Loaded Load() {
    Loaded loaded;
    void* library = ::dlopen(LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        const char* why = ::dlerror();
        loaded.error = "the PostgreSQL client library (" + std::string(LIBRARY) +
                       ") cannot be loaded: " + (why != nullptr ? why : "no reason given") +
                       ". Install it (Debian: sudo apt install libpq5)";
        return loaded;
    }
#define LUNAFER_LIBPQ_LOAD(name)                                                          \
    loaded.functions.name = reinterpret_cast<decltype(&::name)>(::dlsym(library, #name)); \
    if (loaded.functions.name == nullptr) {                                               \
        loaded.error = "the PostgreSQL client library (" + std::string(LIBRARY) +         \
                       ") has no " #name ": it is older than this lunaferctl needs";      \
        return loaded;                                                                    \
    }
    LUNAFER_LIBPQ_FUNCTIONS(LUNAFER_LIBPQ_LOAD)
#undef LUNAFER_LIBPQ_LOAD
    return loaded;  // the library stays loaded for the program's life
}

const Loaded& Library() {
    static const Loaded loaded = Load();
    return loaded;
}

}  // namespace

std::variant<const Libpq*, std::string> LoadLibpq() {
    const Loaded& loaded = Library();
    if (!loaded.error.empty()) {
        return loaded.error;
    }
    return &loaded.functions;
}

const Libpq& LoadedLibpq() {
    const Loaded& loaded = Library();
    if (!loaded.error.empty()) {
        std::abort();  // a caller that did not check LoadLibpq first
    }
    return loaded.functions;
}

}  // namespace lunafer::cli::postgresql
