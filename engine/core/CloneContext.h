#pragma once
#include <unordered_set>

#include "engine/core/Object.h"

namespace eng {

// Collects the references copied while one hierarchy is cloned (main thread only); the one in
// progress is currentCloneContext.
struct CloneContext {
    std::unordered_set<RefBase*> pending;
};

}  // namespace eng
