// A printer canvas for tests that records every call and can fail on demand.
#pragma once

#include "platform/vcl/Exceptions.h"
#include "platform/vcl/Printer.h"

#include <string>
#include <vector>

namespace vcl::testing {

// A canvas that keeps every call, on pages of a chosen printable size; it can fail on a
// chosen call the way a printer or its spooler fails.
class RecordingPrinter : public vcl::TPrinter {
public:
    struct Text {
        int page;
        int x;
        int y;
        std::string text;
    };

    RecordingPrinter(int width, int height) : width_(width), height_(height) {}

    void beginDoc() override {
        log.push_back("begin");
        if (noPrinter) {
            throw vcl::ENoPrinter("There is no default printer");
        }
        if (failBegin) {
            throw vcl::Exception("printer offline");
        }
        open_ = true;
    }
    void endDoc() override {
        log.push_back("end");
        const bool wasOpen = open_;
        open_ = false;
        if (failEnd && wasOpen) {
            throw vcl::Exception("spooler gone");
        }
    }
    void newPage() override {
        requireOpen();
        log.push_back("page");
        ++page_;
    }
    int pageWidth() const override {
        requireOpen();
        return width_;
    }
    int pageHeight() const override {
        requireOpen();
        return height_;
    }
    void setFontName(const std::string& name) override {
        requireOpen();
        log.push_back("face " + name);
    }
    void setFontHeight(int height) override {
        requireOpen();
        log.push_back("font " + std::to_string(height));
    }
    void textOut(int x, int y, const std::string& text) override {
        requireOpen();
        if (static_cast<int>(texts.size()) == failAtText) {
            throw vcl::Exception("paper jam");
        }
        texts.push_back({page_, x, y, text});
    }

    std::vector<std::string> log;
    std::vector<Text> texts;
    bool failBegin = false;
    // The system has no default printer: beginDoc says so as the real one does.
    bool noPrinter = false;
    bool failEnd = false;
    int failAtText = -1;

private:
    void requireOpen() const {
        if (!open_) {
            throw vcl::Exception("Printing is not in progress");
        }
    }

    int width_;
    int height_;
    int page_ = 0;
    bool open_ = false;
};

} // namespace vcl::testing
