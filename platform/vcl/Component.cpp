// The component base: ownership and the order in which owned components are freed.
#include "platform/vcl/Component.h"

#include "platform/vcl/Exceptions.h"

#include <algorithm>

namespace vcl {

TComponent::TComponent(TComponent* owner) : owner_(owner) {
    if (owner_ != nullptr) {
        owner_->owned_.push_back(this);
    }
}

TComponent::~TComponent() {
    while (!owned_.empty()) {
        // The child's destructor takes itself out of owned_.
        delete owned_.back();
    }
    if (owner_ != nullptr) {
        owner_->release(this);
    }
}

TComponent* TComponent::componentAt(int index) const {
    if (index < 0 || index >= componentCount()) {
        throw EListError(index);
    }
    return owned_[static_cast<std::size_t>(index)];
}

void TComponent::release(TComponent* child) noexcept {
    const auto it = std::find(owned_.begin(), owned_.end(), child);
    if (it != owned_.end()) {
        owned_.erase(it);
    }
}

} // namespace vcl
