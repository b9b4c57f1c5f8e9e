#include "engine/core/CloneContext.h"

namespace eng {

CloneContext* CloneContext::current = nullptr;

RefBase::RefBase(const RefBase& o) : obj_(o.obj_), life_(o.life_) {
    if (CloneContext::current) CloneContext::current->pending.insert(this);
}

RefBase::RefBase(RefBase&& o) noexcept : obj_(o.obj_), life_(std::move(o.life_)) {
    o.obj_ = nullptr;
    if (CloneContext::current) CloneContext::current->pending.insert(this);
}

RefBase::~RefBase() {
    if (CloneContext::current) CloneContext::current->pending.erase(this);
}

}  // namespace eng
