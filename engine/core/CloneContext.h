#pragma once
#include <unordered_set>

#include "engine/core/Object.h"

namespace eng {

// Collects the references copied while one hierarchy is cloned (main thread only).
struct CloneContext {
    static CloneContext* current;
    std::unordered_set<RefBase*> pending;
};

}  // namespace eng
