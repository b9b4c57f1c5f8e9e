#pragma once

namespace eng {

// Runtime state an object keeps beside its settings, which a copy must not take over (a clone
// starts stopped, unregistered, with nothing cached): the copy starts from T's own initial
// values instead. With that state wrapped in NotCopied, the owner keeps the implicit copy
// constructor, so every other field, including one added later, is copied by construction.
template <class T>
struct NotCopied : T {
    NotCopied() = default;
    NotCopied(const NotCopied&) : T() {}
    NotCopied& operator=(const NotCopied&) = delete;
    using T::operator=;
};

}  // namespace eng
