/*
 * Opens a shared library and looks up each requested function, setting loaded_ only after the last
 * one is found.
 */
#include "engine/core/LazyLibrary.h"

#include <dlfcn.h>

namespace eng {

LazyLibrary::LazyLibrary(const char* what, const char* file, const char* const* names, size_t count) {
    if (count > kMaxSymbols) {
        failure_ = std::string(what) + " could not be loaded (too many functions asked for)";
        return;
    }
    // Never closed: drivers it loads keep their own bookkeeping until the process ends.
    void* handle = dlopen(file, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        // dlerror may return null, in which case the file name stands in for the reason.
        const char* why = dlerror();
        failure_ = std::string(what) + " could not be loaded (" + (why ? why : file) + ")";
        return;
    }
    for (size_t i = 0; i < count; ++i) {
        symbols_[i] = dlsym(handle, names[i]);
        if (!symbols_[i]) {
            // Pointers found before this one stay in symbols_, but symbol() gives null while
            // loaded_ is false.
            failure_ = std::string(what) + " could not be loaded (" + file + " has no " + names[i] + ")";
            return;
        }
    }
    loaded_ = true;
}

}  // namespace eng
