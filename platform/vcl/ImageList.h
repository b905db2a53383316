// A list of same-sized images addressed by index.
#pragma once

#include "platform/vcl/Component.h"

#include <QIcon>
#include <vector>

namespace vcl {

// Images of one size, used by menu items and toolbar buttons by their index.
class TImageList : public TComponent {
public:
    TImageList(TComponent* owner, int width, int height)
        : TComponent(owner), width_(width), height_(height) {}

    int Width() const noexcept { return width_; }
    int Height() const noexcept { return height_; }
    int Count() const noexcept { return static_cast<int>(images_.size()); }

    void add(QIcon image) { images_.push_back(std::move(image)); }
    // The image at an index; throws EListError when out of range.
    const QIcon& image(int index) const;

private:
    int width_;
    int height_;
    std::vector<QIcon> images_;
};

} // namespace vcl
