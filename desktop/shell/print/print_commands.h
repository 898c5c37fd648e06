// "Print Web Site", "Print All Files in Folder" and "Print Contents Tree" in the window: the
// project's stored pages in the contents tree's order, the stored pages of one folder, and the
// tree itself, printed through the printer the window keeps ("Page Setup" applies to them too).
#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <string>
#include <vector>

class CVQFrame;
class QPrinter;

class CVQPrintCommands : public QObject {
    Q_OBJECT

public:
    // Asks which printer and pages; false when the user cancelled.
    using CVQPrinterChooser = std::function<bool(QPrinter& printer)>;

    explicit CVQPrintCommands(CVQFrame& frame);

    // The printer dialog by default; tests choose a file without a dialog.
    void SetPrinterChooser(CVQPrinterChooser chooser) { m_chooser = std::move(chooser); }

    void PrintSite();
    void PrintFolder();
    void PrintTree();

private:
    // The folder "Print All Files in Folder" takes: that of the file selected in the Contents
    // pane, else that of the copy's page the browser shows; empty when there is none.
    std::string ChosenFolder() const;
    void PrintPages(const std::vector<std::string>& pages);
    void Tell(int textId) const;

    CVQFrame& m_frame;
    CVQPrinterChooser m_chooser;
};

namespace vq {

// Sets the window's handlers of the three commands.
void InstallPrintCommands(CVQFrame& frame);

} // namespace vq
