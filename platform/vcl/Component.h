// The component base: owner, name, owned children freed with their owner.
#pragma once

#include <string>
#include <vector>

namespace vcl {

// Base of the system's components: a component has an owner and a name, and frees the
// components it owns when it is destroyed (in the reverse order of their creation).
// A component given an owner must be created with new: the owner deletes it. Components are
// neither copied nor moved: owners and callers hold them by address.
class TComponent {
public:
    explicit TComponent(TComponent* owner);
    virtual ~TComponent();

    TComponent(const TComponent&) = delete;
    TComponent& operator=(const TComponent&) = delete;

    TComponent* owner() const noexcept { return owner_; }
    const std::string& name() const noexcept { return name_; }
    void setName(std::string name) { name_ = std::move(name); }

    // True while the component's stored settings are being applied; setters that react to a
    // change of value stay quiet then.
    bool isLoading() const noexcept { return loading_; }
    void beginLoading() noexcept { loading_ = true; }
    void endLoading() noexcept { loading_ = false; }

    // True for a component shown in a form designer rather than in the running program;
    // the system never designs, so this is false unless a test says otherwise.
    bool isDesigning() const noexcept { return designing_; }
    void setDesigning(bool designing) noexcept { designing_ = designing; }

    int componentCount() const noexcept { return static_cast<int>(owned_.size()); }
    TComponent* componentAt(int index) const;

private:
    void release(TComponent* child) noexcept;

    TComponent* owner_;
    std::vector<TComponent*> owned_;
    std::string name_;
    bool loading_ = false;
    bool designing_ = false;
};

} // namespace vcl
