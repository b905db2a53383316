// The open and save file dialogs over Qt's file dialog: filters, options and the name last
// confirmed.
#include "platform/vcl/Dialogs.h"

#include <algorithm>

namespace vcl {

TFileDialog::TFileDialog(TComponent* owner, FileDialogKind kind) : TComponent(owner), kind_(kind) {}

std::vector<FileFilter> TFileDialog::filters() const {
    std::vector<std::string> parts;
    std::size_t start = 0;
    while (start <= filter_.size() && !filter_.empty()) {
        const auto end = std::min(filter_.find('|', start), filter_.size());
        parts.push_back(filter_.substr(start, end - start));
        start = end + 1;
    }
    std::vector<FileFilter> result;
    // A description without its patterns is no choice at all.
    for (std::size_t i = 0; i + 1 < parts.size(); i += 2) {
        result.push_back({parts[i], parts[i + 1]});
    }
    return result;
}

FileDialogRequest TFileDialog::request() const {
    FileDialogRequest request;
    request.kind = kind_;
    request.title = title_;
    request.filters = filters();
    request.filterIndex = filterIndex_;
    request.fileName = fileName_;
    request.initialDir = initialDir_;
    request.defaultExt = defaultExt_;
    request.options = options_;
    return request;
}

bool TFileDialog::Execute() {
    auto confirmed = modalUi().fileDialog(request());
    if (!confirmed) {
        return false;
    }
    fileName_ = std::move(*confirmed);
    return true;
}

} // namespace vcl
