#pragma once
#include <cstddef>
#include <string>

namespace eng {

// A shared library the process maps only when something first needs it, with every function
// the engine calls from it looked up at once: either all of them are there or the library
// counts as missing, and failure() says why in words fit for the log.
class LazyLibrary {
public:
    LazyLibrary(const char* what, const char* file, const char* const* names, size_t count);
    LazyLibrary(const LazyLibrary&) = delete;
    LazyLibrary& operator=(const LazyLibrary&) = delete;

    bool loaded() const { return loaded_; }
    const std::string& failure() const { return failure_; }
    // Null while the library is missing.
    void* symbol(size_t index) const { return loaded_ ? symbols_[index] : nullptr; }

private:
    static constexpr size_t kMaxSymbols = 96;
    void* symbols_[kMaxSymbols] = {};
    bool loaded_ = false;
    std::string failure_;
};

// What a forwarding stub answers while its library is missing: nothing, or zero of the
// function's return type.
template <typename R, typename... A>
R NothingFrom(R (*)(A...)) {
    return R();
}

}  // namespace eng
