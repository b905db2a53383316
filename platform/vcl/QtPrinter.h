// The printer canvas over Qt's printer, on the system's default printer.
#pragma once

#include "platform/vcl/Printer.h"

#include <QPageLayout>
#include <memory>
#include <optional>
#include <string>

class QFont;
class QPaintDevice;
class QPainter;
class QPrinter;

namespace vcl {

// The printer layer over Qt's printer: the system's default printer, no print dialog, at
// 300 dots per inch, the resolution the device units of our printed pages are made for.
// Needs a QGuiApplication (fonts); user-interface thread only.
class QtPrinter final : public TPrinter {
public:
    static constexpr int dotsPerInch = 300;

    // Prints on the system's default printer as it is when a document begins; beginDoc
    // throws vcl::Exception when there is none.
    QtPrinter();
    // Writes every document into the PDF file at pdfPath instead, on pages of the given
    // layout: the printed page where no printer is at hand.
    QtPrinter(std::string pdfPath, const QPageLayout& layout);
    // Paints every document on `target` instead, which the caller owns and keeps for as long
    // as this: a print preview's printer, whose settings stay as the caller made them.
    explicit QtPrinter(QPrinter& target);
    ~QtPrinter() override;

    void beginDoc() override;
    void endDoc() override;
    void newPage() override;
    int pageWidth() const override;
    int pageHeight() const override;
    void setFontName(const std::string& name) override;
    void setFontHeight(int height) override;
    void textOut(int x, int y, const std::string& text) override;

private:
    struct PdfFile {
        std::string path;
        QPageLayout layout;
    };

    std::unique_ptr<QPrinter> makePrinter() const;
    // The printer of the open document: the caller's target, or the one made for it.
    QPrinter& device() const;
    void applyFont();
    void requireDocument() const;

    std::optional<PdfFile> pdfFile_;
    QPrinter* target_ = nullptr;
    std::string fontName_;
    int fontHeight_ = 0;
    // The painter exists exactly while a document is open, the printer too unless the target
    // is painted on; the painter is declared last so that it goes before the printer it paints
    // on.
    std::unique_ptr<QPrinter> printer_;
    std::unique_ptr<QPainter> painter_;
};

// The Qt font a canvas font of that face and character cell height (device units of device)
// becomes; an empty face is the default one, a height of 0 the default size.
QFont canvasFont(const std::string& name, int height, QPaintDevice& device);

// The printer the print commands use: the one installed last, else the system's default printer
// (a QtPrinter). Tests install a replacement, so that no test prints on paper.
TPrinter& Printer();
// Installs a replacement (nullptr restores the default printer); returns the one it replaces,
// nullptr for the default. The caller keeps ownership.
TPrinter* setPrinter(TPrinter* printer);

} // namespace vcl
