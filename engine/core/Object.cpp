/*
 * Adds and removes references in the running clone's pending set; callers test currentCloneContext
 * first.
 */
#include "engine/core/CloneContext.h"

namespace eng {

void RefBase::Copied() { currentCloneContext->pending.insert(this); }

void RefBase::Dropped() { currentCloneContext->pending.erase(this); }

}  // namespace eng
