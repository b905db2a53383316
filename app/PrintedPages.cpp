// The print preview and the PDF export of the note list, painted as Print paints it.
#include "app/PrintedPages.h"

#include "notelist/PrintedListing.h"
#include "platform/vcl/ModalUi.h"
#include "platform/vcl/QtPrinter.h"
#include "platform/vcl/SaveFile.h"

#include <QFile>
#include <QLocale>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QTemporaryDir>
#include <exception>
#include <memory>

namespace ringscribe {

namespace {

// The preview's printer: the default printer as Print finds it, or a PDF page without one.
std::unique_ptr<QPrinter> previewPrinter() {
    std::unique_ptr<QPrinter> printer;
    if (const QPrinterInfo info = QPrinterInfo::defaultPrinter(); !info.isNull()) {
        printer = std::make_unique<QPrinter>(info, QPrinter::HighResolution);
    } else {
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setPageLayout(listingPageLayout());
    }
    printer->setResolution(vcl::QtPrinter::dotsPerInch);
    return printer;
}

} // namespace

QPageLayout listingPageLayout() {
    if (const QPrinterInfo info = QPrinterInfo::defaultPrinter(); !info.isNull()) {
        return QPrinter(info, QPrinter::HighResolution).pageLayout();
    }
    const bool inches = QLocale().measurementSystem() == QLocale::ImperialUSSystem;
    return QPageLayout(QPageSize(inches ? QPageSize::Letter : QPageSize::A4), QPageLayout::Portrait,
                       QMarginsF(0.25, 0.25, 0.25, 0.25), QPageLayout::Inch);
}

// The preview paints inside Qt's signal, which must not be left by an exception: a failure is
// kept and raised once the preview has closed.
void previewNoteList(const ListedPart& listed, QWidget* parent) {
    const std::unique_ptr<QPrinter> printer = previewPrinter();
    QPrintPreviewDialog preview(printer.get(), parent);
    preview.setWindowTitle("Print Preview");
    std::exception_ptr failure;
    QObject::connect(&preview, &QPrintPreviewDialog::paintRequested, &preview,
                     [&listed, &failure](QPrinter* target) {
                         try {
                             vcl::QtPrinter canvas(*target);
                             printNoteList(canvas, listed);
                         } catch (...) {
                             failure = std::current_exception();
                         }
                     });
    vcl::modalUi().showModal(preview);
    if (failure) {
        std::rethrow_exception(failure);
    }
}

// Qt's printer writes the PDF only into a file of its own naming; it is made in a temporary
// folder and then saved as every file is.
void exportNoteListPdf(const std::string& path, const ListedPart& listed) {
    const QTemporaryDir folder;
    if (!folder.isValid()) {
        throw vcl::EInOutError(folder.errorString().toStdString());
    }
    const QString pages = folder.filePath("pages.pdf");
    vcl::QtPrinter pdf(pages.toLocal8Bit().toStdString(), listingPageLayout());
    printNoteList(pdf, listed);
    QFile written(pages);
    if (!written.open(QIODevice::ReadOnly)) {
        throw vcl::EInOutError(written.errorString().toStdString());
    }
    const QByteArray bytes = written.readAll();
    vcl::saveFileAtomically(
        path, [&bytes](std::ostream& out) { out.write(bytes.constData(), bytes.size()); });
}

} // namespace ringscribe
