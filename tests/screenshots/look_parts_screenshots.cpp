// Draws the window in German at 1240 pixels wide, each ribbon category in turn, and the window
// with a skin that gives toolbar pictures, splitter and time display colours and a message box
// background, as PNG files:
//   look_parts_screenshots OUTPUT_FOLDER PROJECT_FILE
// (run under a display, as scripts/screenshots does).
#include "desktop/shell/app.h"
#include "desktop/shell/browser/web_browser_control.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/skin/skin_manager.h"
#include "platform/registry.h"
#include "platform/zip_archive.h"
#include "tests/screenshots/screen_grab.h"

#include <QApplication>
#include <QDockWidget>
#include <QFile>
#include <QIcon>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QTabBar>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

namespace {

// Text of the skin's Skin.inf, written as is with CRLF line ends. ButtonWidth, ButtonHeight and
// NumButtons match the strips Strip draws (six pictures of 24 by 24 pixels), and TranspColor is
// the magenta Strip leaves around each disc, so changing one side means changing the other.
const char* const kSkinInf = "[General]\r\nVersion=1.00\r\n"
                             "[Toolbar]\r\nBkgrndColor=#E4E0F0\r\nUseImageBmps=1\r\n"
                             "ButtonWidth=24\r\nButtonHeight=24\r\nNumButtons=6\r\n"
                             "TranspColor=#FF00FF\r\n"
                             "[Splitter]\r\nFaceColor=#6A5A8C\r\nHiliteColor=#9C8CC0\r\n"
                             "ShadowColor=#3E3258\r\nFrameColor=#2A2140\r\n"
                             "[Left Pane]\r\nBkgrndColor=#F2F0F8\r\n"
                             "[Right Pane]\r\nBkgrndColor=#F2F0F8\r\nUseBkgrndBmp=1\r\n"
                             "[Right Pane.Download Info]\r\nBkgrndColor=#F2F0F8\r\n"
                             "PlotBkgrndColor=#1C1630\r\nPlotLineColor=#F0C040\r\n"
                             "TimeElapsedColor=#F0C040\r\nTimeRemainColor=#60D0FF\r\n"
                             "[Dialogs]\r\nBkgrndColor=#F2F0F8\r\nTextColor=#1C1630\r\n";

// Six toolbar pictures, 24 pixels square: a coloured disc with a white figure, the corners in
// the transparent colour.
QImage Strip(QColor tint) {
    // Six 24-pixel cells side by side give a picture 144 by 24; the magenta fill is what remains
    // in each cell's corners around its 20-pixel disc.
    QImage strip(6 * 24, 24, QImage::Format_RGB32);
    strip.fill(QColor(0xFF, 0x00, 0xFF));
    QPainter painter(&strip);
    // Antialiasing stays off so disc edges do not blend into the magenta; blended pixels would no
    // longer equal the transparent colour exactly.
    painter.setRenderHint(QPainter::Antialiasing, false);
    for (int i = 0; i < 6; ++i) {
        // Each picture is a little darker than the one before: darker(100) keeps the tint for the
        // first, and darker(160) divides the sixth's brightness by 1.6.
        painter.setBrush(tint.darker(100 + 12 * i));
        painter.setPen(Qt::NoPen);
        painter.drawEllipse(i * 24 + 2, 2, 20, 20);
        painter.setPen(QPen(Qt::white, 2));
        painter.drawText(QRect(i * 24, 0, 24, 24), Qt::AlignCenter, QString::number(i + 1));
    }
    return strip;
}

// The dialogs' background: a soft diagonal pattern.
QImage DialogBackground() {
    QImage picture(32, 32, QImage::Format_RGB32);
    picture.fill(QColor(0xF2, 0xF0, 0xF8));
    QPainter painter(&picture);
    painter.setPen(QColor(0xE2, 0xDC, 0xF0));
    // Starting at -32 lets lines that begin left of the picture still cross its lower-left half;
    // stepping by 8 gives eight lines, and since 8 divides 32, a copy placed beside it continues
    // the stripes.
    for (int x = -32; x < 32; x += 8)
        painter.drawLine(x, 32, x + 32, 0);
    return picture;
}

// Builds Dusk.zip in folder from Skin.inf and four BMP pictures and returns its path, or an empty
// string when any step fails; the loose files stay in folder beside the archive.
QString MakeSkin(const QString& folder) {
    const QString inf = folder + QStringLiteral("/Skin.inf");
    QFile file(inf);
    if (!file.open(QIODevice::WriteOnly))
        return {};
    file.write(kSkinInf);
    file.close();
    const std::pair<const char*, QImage> pictures[] = {
        {"MainToolbar.bmp", Strip(QColor(0x7A, 0x5C, 0xC8))},
        {"MainToolbarDisabled.bmp", Strip(QColor(0xB8, 0xB4, 0xC4))},
        {"MainToolbarHot.bmp", Strip(QColor(0xE0, 0x8A, 0x30))},
        {"DialogBkgrnd.bmp", DialogBackground()},
    };
    const QString path = folder + QStringLiteral("/Dusk.zip");
    CZipArchive archive;
    bool ok = archive.Open(path.toStdString(), CZipArchive::kCreate) &&
              archive.AddNewFile(inf.toStdString(), false);
    // Once ok is false, the short-circuit skips saving and adding the remaining pictures.
    for (const auto& [name, picture] : pictures) {
        const QString file = folder + QLatin1Char('/') + QLatin1String(name);
        ok = ok && picture.save(file, "BMP") && archive.AddNewFile(file.toStdString(), false);
    }
    // Close runs only when every earlier step succeeded.
    return ok && archive.Close() ? path : QString();
}

// A message box of the program, grabbed while it waits for its answer.
bool GrabMessageBox(CVQMainFrame* frame, const QString& out, const QString& name) {
    // ok stays false unless the timer finds a message box, so a box that never opens fails the
    // shot.
    bool ok = false;
    // Queued before vq::MessageBox because that call blocks in the box's own event loop; the timer
    // fires inside that loop, grabs the box, and accept ends the loop so the call returns.
    QTimer::singleShot(800, [&] {
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            ok = GrabWindow(box, out, name);
            box->accept();
        }
    });
    vq::MessageBox(frame, QStringLiteral("Das Projekt wurde geändert.\nMöchten Sie es speichern?"),
                   QMessageBox::Question, QMessageBox::Yes | QMessageBox::No);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: look_parts_screenshots OUTPUT_FOLDER PROJECT_FILE\n");
        return 2;
    }
    if (QIcon::themeName().isEmpty() || QIcon::themeName() == QLatin1String("hicolor"))
        QIcon::setThemeName(QStringLiteral("Adwaita"));
    const QString out = QString::fromLocal8Bit(argv[1]);
    const QString copy = QString::fromLocal8Bit(argv[2]);
    QTemporaryDir work;
    // Points the XDG per-user data folder into work, which QTemporaryDir removes at the end of
    // main.
    qputenv("XDG_DATA_HOME", work.filePath(QStringLiteral("data")).toLocal8Bit());
    const std::string registryPath = work.filePath(QStringLiteral("Velloquin.conf")).toStdString();
    {
        CVQRegistry registry(registryPath);
        for (const char* name : {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates"})
            registry.WriteInt("Options", name, 0);
        registry.WriteInt("Options", "UseLngFile", 1);
        registry.WriteString("Options", "LngFile", "german.wlg");
        const std::pair<const char*, int> placement[] = {
            {"ShowState", 1}, {"Left", 0}, {"Top", 0}, {"Right", 1240}, {"Bottom", 820}};
        for (const auto& [name, value] : placement)
            registry.WriteInt("Desktop", name, value);
        registry.Flush();
    }

    CVQApp app(std::make_unique<CVQRegistry>(registryPath), CVQWebBrowserControl::Factory());
    app.InitInstance({});
    CVQMainFrame* frame = app.MainFrame();
    bool ok = frame->OpenProject(copy);
    frame->Pane(CVQMainFrame::VQPane::kContents)->raise();
    Settle(2500);
    const char* const categories[] = {"ribbon-german-home", "ribbon-german-advanced",
                                      "ribbon-german-download"};
    // Index i selects the i-th ribbon category and names its picture from categories[i]; the count
    // 3 must match the array.
    for (int i = 0; i < 3; ++i) {
        frame->Ribbon()->Categories()->setCurrentIndex(i);
        Settle(400);
        ok = GrabWindow(frame, out, QString::fromLatin1(categories[i])) && ok;
    }

    const QString skin = MakeSkin(work.path());
    // A copy of the current options with only the skin fields changed, so ApplyOptions keeps
    // everything else.
    CVQProgramOptions options = app.Options();
    options.skinType = CVQSkinMan::kSkinFile;
    options.useSkinFile = true;
    options.skinFile = skin.toStdString();
    app.ApplyOptions(options);
    // An empty path from MakeSkin, or a skin manager that did not switch to the file, fails the
    // run, but the pictures are still taken.
    ok = !skin.isEmpty() && app.SkinMan().Type() == CVQSkinMan::kSkinFile && ok;
    frame->Commands().Action(VQCommand::kUseRibbon)->trigger(); // the classic surface
    frame->MainView()->setCurrentIndex(static_cast<int>(CVQMainFrame::VQTab::kDownloadInfo));
    Settle(1500);
    ok = GrabWindow(frame, out, QStringLiteral("desktop-skin-parts")) && ok;
    ok = GrabMessageBox(frame, out, QStringLiteral("message-box-skin")) && ok;

    frame->close();
    app.ExitInstance();
    return ok ? 0 : 1;
}
