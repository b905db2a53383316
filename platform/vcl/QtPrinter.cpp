// The printer canvas over Qt's printer: pages, fonts and text at device units of 300 dpi.
#include "platform/vcl/QtPrinter.h"

#include "platform/vcl/Exceptions.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>
#include <QString>
#include <algorithm>

namespace vcl {

namespace {
TPrinter* installedPrinter = nullptr;
}

TPrinter& Printer() {
    if (installedPrinter != nullptr) {
        return *installedPrinter;
    }
    static QtPrinter defaultPrinter;
    return defaultPrinter;
}

TPrinter* setPrinter(TPrinter* printer) {
    TPrinter* replaced = installedPrinter;
    installedPrinter = printer;
    return replaced;
}

QtPrinter::QtPrinter() = default;

QtPrinter::QtPrinter(std::string pdfPath, const QPageLayout& layout)
    : pdfFile_(PdfFile{std::move(pdfPath), layout}) {}

QtPrinter::QtPrinter(QPrinter& target) : target_(&target) {}

QtPrinter::~QtPrinter() {
    if (painter_) {
        painter_->end();
    }
}

std::unique_ptr<QPrinter> QtPrinter::makePrinter() const {
    std::unique_ptr<QPrinter> printer;
    if (pdfFile_) {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromLocal8Bit(pdfFile_->path));
        printer->setResolution(dotsPerInch);
        printer->setPageLayout(pdfFile_->layout);
        return printer;
    }
    // Looked up for every document: the default may have changed since the last one.
    const QPrinterInfo defaultPrinter = QPrinterInfo::defaultPrinter();
    if (defaultPrinter.isNull()) {
        throw ENoPrinter("There is no default printer");
    }
    printer = std::make_unique<QPrinter>(defaultPrinter, QPrinter::HighResolution);
    printer->setResolution(dotsPerInch);
    return printer;
}

void QtPrinter::beginDoc() {
    if (painter_) {
        throw Exception("Printing is already in progress");
    }
    auto printer = target_ != nullptr ? nullptr : makePrinter();
    auto painter = std::make_unique<QPainter>();
    if (!painter->begin(target_ != nullptr ? target_ : printer.get())) {
        throw Exception("The printer could not begin the document");
    }
    printer_ = std::move(printer);
    painter_ = std::move(painter);
    applyFont();
}

void QtPrinter::endDoc() {
    if (!painter_) {
        return;
    }
    const bool ended = painter_->end();
    painter_.reset();
    printer_.reset();
    if (!ended) {
        throw Exception("The printer could not finish the document");
    }
}

void QtPrinter::newPage() {
    requireDocument();
    if (!device().newPage()) {
        throw Exception("The printer could not start a new page");
    }
}

int QtPrinter::pageWidth() const {
    requireDocument();
    return device().width();
}

int QtPrinter::pageHeight() const {
    requireDocument();
    return device().height();
}

void QtPrinter::setFontName(const std::string& name) {
    fontName_ = name;
    if (painter_) {
        applyFont();
    }
}

void QtPrinter::setFontHeight(int height) {
    fontHeight_ = height;
    if (painter_) {
        applyFont();
    }
}

void QtPrinter::textOut(int x, int y, const std::string& text) {
    requireDocument();
    // Qt places text by its baseline; our positions are the top of the character cell.
    painter_->drawText(QPoint(x, y + painter_->fontMetrics().ascent()),
                       QString::fromLocal8Bit(text));
}

void QtPrinter::applyFont() {
    painter_->setFont(canvasFont(fontName_, fontHeight_, device()));
}

QPrinter& QtPrinter::device() const {
    return target_ != nullptr ? *target_ : *printer_;
}

// A font height is the height of the character cell (ascent plus descent), whereas a Qt
// pixel size is the em height, which the cell exceeds by the font's leading; the pixel size
// is scaled so that the cell comes out at the height asked for.
QFont canvasFont(const std::string& name, int height, QPaintDevice& device) {
    QFont font;
    if (!name.empty()) {
        font.setFamilies({QString::fromStdString(name)});
    }
    if (height > 0) {
        font.setPixelSize(height);
        const int cell = QFontMetrics(font, &device).height();
        if (cell > 0 && cell != height) {
            font.setPixelSize(std::max(1, height * height / cell));
        }
    }
    return font;
}

void QtPrinter::requireDocument() const {
    if (!painter_) {
        throw Exception("Printing is not in progress");
    }
}

} // namespace vcl
