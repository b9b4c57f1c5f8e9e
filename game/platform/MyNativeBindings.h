#pragma once

// Home for functions bound to native code; none are bound today.
class MyNativeBindings {};
