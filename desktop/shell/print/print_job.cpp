// Printing parts through Qt's print support.
#include "desktop/shell/print/print_job.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QAbstractTextDocumentLayout>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainter>
#include <QPrinter>
#include <QProgressDialog>
#include <QStringDecoder>
#include <QTemporaryFile>
#include <QTextDocument>
#include <QUrl>
#include <filesystem>

namespace {

// Lays document out on the printer's sheets and draws each; false when the printer failed.
bool DrawDocument(QPrinter& printer, QPainter& painter, QTextDocument& document, bool& first) {
    // The layout measures text on the printer itself, so sizes follow the printer's resolution.
    document.documentLayout()->setPaintDevice(&printer);
    // Sizing the document to the printable rectangle splits it into sheets of that size, and
    // pageCount counts them.
    const QRectF sheet = printer.pageLayout().paintRectPixels(printer.resolution());
    document.setPageSize(sheet.size());
    const int sheets = document.pageCount();
    for (int i = 0; i < sheets; ++i) {
        // first is shared by all the parts of a run: a new sheet starts before every sheet but the
        // run's very first, so each part begins on its own sheet and no blank sheet leads. A
        // failed newPage fails the run.
        if (!first && !printer.newPage())
            return false;
        first = false;
        // Sheet i is the document's band starting at i times the sheet height; moving the painter
        // up by that top and clipping to the band draws it at the top of the sheet.
        const QRectF shown(0, i * sheet.height(), sheet.width(), sheet.height());
        painter.save();
        painter.translate(0, -shown.top());
        document.drawContents(&painter, shown);
        painter.restore();
    }
    return true;
}

} // namespace

CVQPrintJob::CVQPrintJob(QPrinter& printer, QWidget* window)
    : m_printer(printer), m_window(window) {}

CVQPrintJob::VQResult CVQPrintJob::Print(int parts, const QString& progressText,
                                         const CVQPartFill& fill) {
    // No output file name means a real printer, which is drawn to directly.
    const QString chosen = m_printer.outputFileName();
    if (chosen.isEmpty())
        return Draw(parts, progressText, fill);
    // To a file: drawn into a hidden file beside it, renamed over it when complete.
    QString partial;
    {
        // The hidden file is made in the chosen file's folder, so the rename stays within one file
        // system. Auto-remove is off so the file, and with it the name, survives the end of this
        // block.
        QTemporaryFile reserve(QFileInfo(chosen).absolutePath() +
                               QStringLiteral("/.vqprintXXXXXX"));
        reserve.setAutoRemove(false);
        if (!reserve.open())
            return VQResult::kFailed;
        partial = reserve.fileName();
    }
    m_printer.setOutputFileName(partial);
    VQResult result = Draw(parts, progressText, fill);
    // The chosen name is put back so that the printer keeps the user's choice for later prints.
    m_printer.setOutputFileName(chosen);
    std::error_code ec;
    if (result == VQResult::kPrinted) {
        // The rename replaces any earlier file; if it fails, the run counts as failed.
        std::filesystem::rename(partial.toStdString(), chosen.toStdString(), ec);
        if (ec)
            result = VQResult::kFailed;
    }
    // The hidden file is removed after a cancel, a failure or a failed rename.
    if (result != VQResult::kPrinted)
        std::filesystem::remove(partial.toStdString(), ec);
    return result;
}

CVQPrintJob::VQResult CVQPrintJob::Draw(int parts, const QString& progressText,
                                        const CVQPartFill& fill) {
    QProgressDialog progress(progressText, vq::UiText(IDS_BUTTON_CANCEL), 0, parts, m_window);
    progress.setWindowTitle(vq::UiText(IDS_PRINT_TITLE));
    progress.setWindowModality(Qt::WindowModal);
    // With several parts the progress window shows at once; with one part it shows only if the run
    // passes 2 seconds.
    progress.setMinimumDuration(parts > 1 ? 0 : 2000);
    progress.setAutoReset(false);
    QPainter painter;
    if (!painter.begin(&m_printer))
        return VQResult::kFailed;
    bool first = true;
    for (int part = 0; part < parts; ++part) {
        progress.setValue(part);
        // Letting events through paints the progress window and takes the Cancel click; Cancel is
        // checked only before each part.
        QCoreApplication::processEvents();
        if (progress.wasCanceled()) {
            // Aborting the printer drops the pages drawn so far.
            m_printer.abort();
            painter.end();
            return VQResult::kCancelled;
        }
        // Each part gets a new document, so no text or page size carries over from the part
        // before.
        QTextDocument document;
        fill(part, document);
        if (!DrawDocument(m_printer, painter, document, first)) {
            painter.end();
            return VQResult::kFailed;
        }
    }
    progress.setValue(parts);
    // A failure to end the painter, which finishes the output, counts as a failed run.
    return painter.end() ? VQResult::kPrinted : VQResult::kFailed;
}

namespace vq {

// A file that cannot be read gives empty bytes and so an empty document. The charset comes from a
// byte-order mark or the page's meta tag, falling back to UTF-8.
void LoadStoredPage(const QString& path, QTextDocument& document) {
    QFile file(path);
    const QByteArray bytes = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    QStringDecoder decoder = QStringDecoder::decoderForHtml(bytes);
    if (!decoder.isValid())
        decoder = QStringDecoder(QStringDecoder::Utf8);
    // The base URL makes the page's relative picture and style paths resolve in the page's own
    // folder.
    document.setBaseUrl(QUrl::fromLocalFile(path));
    document.setHtml(decoder.decode(bytes));
}

} // namespace vq
