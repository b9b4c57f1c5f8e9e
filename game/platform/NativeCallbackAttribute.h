#pragma once

// Marks a function that native code calls back; `Signature` names the callback type it must
// match. It carries no behaviour: it documents, at the declaration, that a function's
// signature is a contract with native code.
template <class Signature>
struct NativeCallbackAttribute {
    using signature = Signature;
};
