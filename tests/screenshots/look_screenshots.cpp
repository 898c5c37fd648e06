// Draws the desktop program's looks as PNG files:
//   look_screenshots OUTPUT_FOLDER PROJECT_FILE
// the welcome page at the first start, the window in the dark theme on a downloaded copy, and
// the window with a skin file (run under a display, as scripts/screenshots does).
#include "desktop/shell/app.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/skin/skin_manager.h"
#include "platform/registry.h"
#include "platform/zip_archive.h"
#include "tests/screenshots/desktop_registry.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QTemporaryDir>
#include <cstdio>

namespace {

// Skin.inf text written as is with CRLF line ends; MakeSkin adds ToolbarBkgrnd.bmp next to it in
// the archive.
const char* const kSkinInf = "[General]\r\nVersion=1.00\r\n"
                             "[Toolbar]\r\nBkgrndColor=#DCE8D4\r\nUseBkgrndBmp=1\r\n"
                             "[Menu]\r\nBkgrndColor=#DCE8D4\r\n"
                             "[Popup Menu]\r\nBkgrndColor=#F6FAF2\r\nHiliteColor=#B8D8A0\r\n"
                             "TextColor=#1E2E14\r\nHiliteTextColor=#000000\r\n"
                             "[Status Bar]\r\nBkgrndColor=#4E7A3A\r\n"
                             "[Left Pane]\r\nBkgrndColor=#E8F0E0\r\n"
                             "[Left Pane.Tab]\r\nBkgrndColor=#C6DCB4\r\nTextColor=#1E2E14\r\n"
                             "[Left Pane.Tree]\r\nBkgrndColor=#FBFDF8\r\nTextColor=#1E2E14\r\n"
                             "MarkColor=#8DB870\r\n"
                             "[Right Pane]\r\nBkgrndColor=#E8F0E0\r\n"
                             "[Right Pane.Tab]\r\nBkgrndColor=#C6DCB4\r\nTextColor=#1E2E14\r\n"
                             "[Right Pane.Download Info]\r\nBkgrndColor=#E8F0E0\r\n"
                             "PlotBkgrndColor=#1E2E14\r\nPlotLineColor=#B8F090\r\n"
                             "[Dialogs]\r\nBkgrndColor=#E8F0E0\r\nTextColor=#1E2E14\r\n";

// A small green skin: "Skin.inf" and the toolbar's background picture.
QString MakeSkin(const QString& folder) {
    const QString inf = folder + QStringLiteral("/Skin.inf");
    QFile file(inf);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(kSkinInf);
    file.close();
    // An 8 by 96 picture shaded from top to bottom, from light to darker green.
    QImage toolbar(8, 96, QImage::Format_RGB32);
    QPainter painter(&toolbar);
    QLinearGradient gradient(0, 0, 0, 96);
    gradient.setColorAt(0, QColor(0xF2, 0xF8, 0xEC));
    gradient.setColorAt(1, QColor(0xCC, 0xE0, 0xBC));
    painter.fillRect(toolbar.rect(), gradient);
    // Painting ends before the image is saved, so the BMP holds the finished gradient.
    painter.end();
    const QString bitmap = folder + QStringLiteral("/ToolbarBkgrnd.bmp");
    toolbar.save(bitmap, "BMP");
    const QString path = folder + QStringLiteral("/Meadow.zip");
    CZipArchive archive;
    // Each step runs only if the one before it succeeded; any failure yields an empty path, which
    // main counts as a failed run.
    const bool ok = archive.Open(path.toStdString(), CZipArchive::kCreate) &&
                    archive.AddNewFile(inf.toStdString(), false) &&
                    archive.AddNewFile(bitmap.toStdString(), false) && archive.Close();
    return ok ? path : QString();
}

// Applies a look through a copy of the current options: type and style come from the arguments,
// and a skin file is used only when skin is not empty, so the default argument turns any skin file
// off.
void UseLook(CVQApp& app, int type, int style, const QString& skin = {}) {
    CVQProgramOptions options = app.Options();
    options.skinType = type;
    options.skinStyle = style;
    options.useSkinFile = !skin.isEmpty();
    options.skinFile = skin.toStdString();
    app.ApplyOptions(options);
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: look_screenshots OUTPUT_FOLDER PROJECT_FILE\n");
        return 2;
    }
    UseIconTheme();
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString copy = QString::fromLocal8Bit(argv[2]);
    // Holds the registry and the skin. It is declared before app, so it outlives it, and it is
    // removed with its contents when main returns.
    QTemporaryDir work;
    const std::string registryPath = PrepareDesktopRegistry(work.path());

    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQWebBrowserControl::Factory());
    app.InitInstance({});
    CVQMainFrame* frame = app.MainFrame();
    // Grabbed before any project opens or look is applied, so the picture shows the program as it
    // starts.
    Settle(3000); // the welcome page
    bool ok = GrabWindow(frame, out, QStringLiteral("desktop-welcome"));

    // The look is applied before the project opens; both show in the next picture.
    UseLook(app, CVQSkinMan::kVs2005, 0);
    ok = frame->OpenProject(copy) && ok;
    frame->Pane(CVQMainFrame::VQPane::kContents)->raise();
    Settle(3000);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-theme-dark")) && ok;

    const QString skin = MakeSkin(work.path());
    // A failed MakeSkin fails the run, but UseLook still runs with the empty path, which turns the
    // skin file off, and the picture is still taken.
    ok = !skin.isEmpty() && ok;
    UseLook(app, CVQSkinMan::kSkinFile, 0, skin);
    // Checks that the skin manager actually switched to the skin file.
    ok = app.SkinMan().Type() == CVQSkinMan::kSkinFile && ok;
    Settle(1500);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-skin")) && ok;

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
