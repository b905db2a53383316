// The printed pages of the note list shown before printing, and written into a PDF file.
#pragma once

#include "notelist/ListedPart.h"

#include <QPageLayout>
#include <string>

class QWidget;

namespace ringscribe {

// The pages the listing is laid out on away from a printer: the default printer's paper and
// margins where there is one; otherwise the paper of the user's locale (Letter where it measures
// in inches, A4 elsewhere) with margins of a quarter inch.
QPageLayout listingPageLayout();

// Shows the pages Print prints for `listed`, modal to `parent` through the modal seam, in Qt's
// print preview, titled "Print Preview": on the default printer's paper, and printed there by
// the preview's own Print; without a printer, on listingPageLayout().
void previewNoteList(const ListedPart& listed, QWidget* parent);

// Writes the pages Print prints for `listed` into the PDF file at `path`, on listingPageLayout(),
// as a whole or not at all, as every save does (see saveFileAtomically).
void exportNoteListPdf(const std::string& path, const ListedPart& listed);

} // namespace ringscribe
