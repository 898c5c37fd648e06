// One print run of the window: parts (stored pages, pieces of the contents tree) laid out as rich
// text and drawn one after the other, each from a new sheet, behind a progress window with Cancel.
// A print to a file is written beside the chosen name and put in its place only when whole, so
// that a cancelled or failed run leaves no half file (and the earlier file, if any, as it was).
#pragma once

#include <QString>
#include <functional>

class QPrinter;
class QTextDocument;
class QWidget;

class CVQPrintJob {
public:
    enum class VQResult { kPrinted, kCancelled, kFailed };
    // Fills the document of one part (0 .. parts - 1).
    using CVQPartFill = std::function<void(int part, QTextDocument& document)>;

    CVQPrintJob(QPrinter& printer, QWidget* window);

    VQResult Print(int parts, const QString& progressText, const CVQPartFill& fill);

private:
    VQResult Draw(int parts, const QString& progressText, const CVQPartFill& fill);

    QPrinter& m_printer;
    QWidget* m_window;
};

namespace vq {

// A stored page as a rich-text document: decoded by its own charset, its pictures and style
// found beside it.
void LoadStoredPage(const QString& path, QTextDocument& document);

} // namespace vq
