// The open and save file dialogs as components, run through the modal seam.
#pragma once

#include "platform/vcl/Component.h"
#include "platform/vcl/ModalUi.h"

#include <string>
#include <vector>

namespace vcl {

// A file dialog component: its settings, and the file name last confirmed in it, which it
// keeps between runs and opens with. Runs through the modal seam (modalUi()).
class TFileDialog : public TComponent {
public:
    TFileDialog(TComponent* owner, FileDialogKind kind);

    // The file types as "description|patterns|description|patterns...", for example
    // "MIDI files (*.mid)|*.mid|All files (*.*)|*.*".
    const std::string& Filter() const noexcept { return filter_; }
    void setFilter(std::string filter) { filter_ = std::move(filter); }
    std::vector<FileFilter> filters() const;
    // One-based index of the file type selected when the dialog opens.
    int FilterIndex() const noexcept { return filterIndex_; }
    void setFilterIndex(int index) { filterIndex_ = index; }

    // The full path last confirmed, "" before the first confirmation; the dialog opens with it.
    const std::string& FileName() const noexcept { return fileName_; }
    void setFileName(std::string fileName) { fileName_ = std::move(fileName); }

    unsigned Options() const noexcept { return options_; }
    void setOptions(unsigned options) { options_ = options; }
    const std::string& Title() const noexcept { return title_; }
    void setTitle(std::string title) { title_ = std::move(title); }
    const std::string& InitialDir() const noexcept { return initialDir_; }
    void setInitialDir(std::string dir) { initialDir_ = std::move(dir); }
    const std::string& DefaultExt() const noexcept { return defaultExt_; }
    void setDefaultExt(std::string ext) { defaultExt_ = std::move(ext); }

    // Runs the dialog modally. True when the user confirmed a file, whose full path is then
    // FileName; false when cancelled, FileName unchanged.
    bool Execute();

    // What Execute opens the dialog with.
    FileDialogRequest request() const;

private:
    FileDialogKind kind_;
    std::string filter_;
    int filterIndex_ = 1;
    std::string fileName_;
    unsigned options_ = ofHideReadOnly | ofEnableSizing;
    std::string title_;
    std::string initialDir_;
    std::string defaultExt_;
};

class TOpenDialog : public TFileDialog {
public:
    explicit TOpenDialog(TComponent* owner) : TFileDialog(owner, FileDialogKind::Open) {}
};

class TSaveDialog : public TFileDialog {
public:
    explicit TSaveDialog(TComponent* owner) : TFileDialog(owner, FileDialogKind::Save) {}
};

} // namespace vcl
