// Themes, skin files and the welcome page in the real window (offscreen, with a stand-in
// browser): the theme commands repaint at once and last across a restart, a skin file colours
// the areas, a hostile one changes nothing, and the welcome page's links run their commands.
#include "core/project/program_options.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/dialogs/options_dlg.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/skin/skin_manager.h"
#include "desktop/shell/skin/theme_page.h"
#include "desktop/shell/welcome/welcome_page.h"
#include "platform/registry.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/shell/look/skin_zip.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/modal_answerer.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMenu>
#include <QRadioButton>
#include <QStatusBar>
#include <QStyle>
#include <QTabWidget>

namespace {

using vq::test::Bitmap;
using vq::test::StoredZip;

// A BMP header that claims a picture of width x height pixels, with no pixels after it.
QByteArray ClaimedBitmap(quint32 width, quint32 height) {
    // Keeps only the first 54 bytes of a real 2 by 2 BMP. Those are the 14-byte file header and
    // the 40-byte info header, so the result announces a picture but carries none of its pixels.
    QByteArray bmp = Bitmap({2, 2}, Qt::red).left(54);
    // Writes the width at byte 18 and the height at byte 22 as 32-bit little-endian numbers, low
    // byte first. For 60000, which is 0x0000EA60, the four bytes written are 0x60, 0xEA, 0x00 and
    // 0x00.
    for (int i = 0; i < 4; ++i) {
        bmp[18 + i] = static_cast<char>((width >> (8 * i)) & 0xFF);
        bmp[22 + i] = static_cast<char>((height >> (8 * i)) & 0xFF);
    }
    return bmp;
}

// Each section holds a value that ASkinFileColoursTheAreasAndItsPictures checks in the window. The
// text uses CRLF line ends. The toolbar asks for its background picture with UseBkgrndBmp=1, while
// the right pane turns its own picture off.
const QByteArray kSkinInf = "[General]\r\nVersion=1.00\r\n"
                            "[Left Pane]\r\nBkgrndColor=#336699\r\n"
                            "[Left Pane.Tree]\r\nBkgrndColor=#FFF8E0\r\nTextColor=#202020\r\n"
                            "[Left Pane.Tab]\r\nBkgrndColor=#224466\r\nTextColor=#FFFFFF\r\n"
                            "[Right Pane]\r\nBkgrndColor=#D8E4F0\r\nUseBkgrndBmp=0\r\n"
                            "[Right Pane.Download Info]\r\nBkgrndColor=#E0F0E0\r\n"
                            "PlotBkgrndColor=#102010\r\nPlotLineColor=#80FF80\r\n"
                            "[Popup Menu]\r\nBkgrndColor=#FAFAF0\r\nHiliteColor=#FFCC00\r\n"
                            "[Status Bar]\r\nBkgrndColor=#224466\r\n"
                            "[Toolbar]\r\nBkgrndColor=#C8D8E8\r\nUseBkgrndBmp=1\r\n"
                            "[Dialogs]\r\nBkgrndColor=#EAF0F6\r\nTextColor=#101820\r\n";

// Builds on CVQWindowFixture, whose Start, Stop, Frame, Commands, app, dir and registryPath the
// tests here use. Each test starts the window itself.
class LookWindowTest : public CVQWindowFixture {
protected:
    // The contents dock's Window colour is the probe for both themes and skins. The theme tests
    // compare it with a known colour per theme, and a skin takes it from its Left Pane section.
    QColor PaneColor() {
        return Frame().Pane(CVQMainFrame::VQPane::kContents)->palette().color(QPalette::Window);
    }
    // The colour the window shows in the middle of its status bar, drawn offscreen.
    QColor StatusBarPixel() {
        QApplication::processEvents(); // the palette reaches the window as a posted event
        // grab renders the frame into a pixmap without a screen. The point sampled is the bar's
        // middle column, two rows above its lowest one, so it stays inside the bar.
        const QImage shot = Frame().grab().toImage();
        const QRect bar = Frame().statusBar()->geometry();
        return shot.pixelColor(bar.center().x(), bar.bottom() - 2);
    }
    QString WriteSkin(const QString& name,
                      const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
        // The archive goes into the fixture's temporary folder. EXPECT is used rather than ASSERT
        // because gtest's ASSERT macros need a function returning void, so the path is returned
        // even when the write failed.
        const QString path = QString::fromStdString(dir.File(name.toStdString()));
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(StoredZip(entries));
        return path;
    }
    void UseSkin(const QString& path) {
        // Starts from the program's current options so that only the skin fields change. The tests
        // check the outcome as soon as ApplyOptions returns, so loading or refusing the skin
        // happens within that call.
        CVQProgramOptions options = app->Options();
        options.skinType = CVQSkinMan::kSkinFile;
        options.useSkinFile = true;
        options.skinFile = path.toStdString();
        app->ApplyOptions(options);
    }
};

TEST_F(LookWindowTest, ThemeCommandsRepaintAtOnceAndLastAcrossARestart) {
    Start();
    // The colour is compared right after Trigger, with no event processing, so a theme change has
    // to reach the panes' palettes synchronously.
    Commands().Trigger(VQCommand::kThemeOffice2007Blue);
    EXPECT_EQ(PaneColor(), QColor("#BFDBFF"));
    Commands().Trigger(VQCommand::kThemeOffice2007Silver);
    EXPECT_EQ(PaneColor(), QColor("#D0D4DD"));
    // Only one theme action is checked at a time: choosing Silver unchecks Blue.
    EXPECT_TRUE(Commands().Action(VQCommand::kThemeOffice2007Silver)->isChecked());
    EXPECT_FALSE(Commands().Action(VQCommand::kThemeOffice2007Blue)->isChecked());

    // Dark, then light again: the window itself shows it, not only its palette.
    Commands().Trigger(VQCommand::kThemeVs2005);
    // After the dark theme, the application palette has a dark window (lightness below 80) and
    // light text (above 200).
    EXPECT_LT(QApplication::palette().color(QPalette::Window).lightness(), 80);
    EXPECT_GT(QApplication::palette().color(QPalette::WindowText).lightness(), 200);
    // The pixel check shows the dark palette was really painted, not only stored.
    EXPECT_LT(StatusBarPixel().lightness(), 80);
    Commands().Trigger(VQCommand::kThemeOffice2003);
    EXPECT_GT(StatusBarPixel().lightness(), 170);
    // Back on a light theme, the application runs Qt's Fusion style.
    EXPECT_EQ(QApplication::style()->name().toLower(), QStringLiteral("fusion"));

    Commands().Trigger(VQCommand::kThemeOffice2007Aqua);
    // Stop has to write the chosen theme to the configuration file. The -1 defaults make a missing
    // key fail both checks.
    Stop();
    CVQRegistry registry(registryPath);
    EXPECT_EQ(registry.ReadInt("Options", "SkinType", -1), 5);
    EXPECT_EQ(registry.ReadInt("Options", "SkinStyle", -1), 2);
    // A fresh start reads the stored theme back: the pane shows Aqua's colour and Aqua's action is
    // the checked one.
    Start();
    EXPECT_EQ(PaneColor(), QColor("#C4CAD9"));
    EXPECT_TRUE(Commands().Action(VQCommand::kThemeOffice2007Aqua)->isChecked());
}

TEST_F(LookWindowTest, TheThemePageChoosesAThemeAndTheRibbon) {
    Start();
    // The answerer runs the handler on the modal dialog that kOptions opens, so the code inside
    // acts as the user of that dialog.
    CVQModalAnswerer answerer;
    answerer.Handle([](QWidget* modal) {
        auto* dialog = qobject_cast<CVQOptionsDlg*>(modal);
        // An ASSERT inside the lambda only leaves the lambda. The AllAnswered check after the
        // trigger is what fails the test when no dialog came.
        ASSERT_TRUE(dialog);
        // The theme page is shown first so that its controls are the ones clicked.
        dialog->ShowPage(CVQOptionsDlg::VQPage::kTheme);
        Button(dialog, "Office 2003 Theme")->click();
        Button(dialog, "Use Ribbon interface")->click(); // off
        dialog->accept();
    });
    Commands().Trigger(VQCommand::kOptions);
    ASSERT_TRUE(answerer.AllAnswered());
    // The chosen theme has to agree in three places: the stored options, the skin manager and the
    // application palette.
    EXPECT_EQ(app->Options().skinType, CVQSkinMan::kOffice2003);
    EXPECT_EQ(app->SkinMan().Type(), CVQSkinMan::kOffice2003);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#C3DAF9"));
    EXPECT_FALSE(Frame().UsesRibbon());
    // The classic surface reaches the themes too: View > Theme.
    bool listed = false;
    // With the ribbon off, the menu widget holds the classic menus. Any QMenu below it that
    // carries the VS2005 theme action is enough.
    for (QMenu* menu : Frame().menuWidget()->findChildren<QMenu*>())
        listed = listed || menu->actions().contains(Commands().Action(VQCommand::kThemeVs2005));
    EXPECT_TRUE(listed);
}

TEST_F(LookWindowTest, ResetLayoutDocksAndShowsEveryPane) {
    Start();
    // Three different disturbances: the log pane floats, the projects pane is hidden and the
    // contents pane moves to the right dock area.
    QDockWidget* log = Frame().Pane(CVQMainFrame::VQPane::kLog);
    QDockWidget* projects = Frame().Pane(CVQMainFrame::VQPane::kProjects);
    log->setFloating(true);
    projects->hide();
    Frame().addDockWidget(Qt::RightDockWidgetArea, Frame().Pane(CVQMainFrame::VQPane::kContents));
    Commands().Trigger(VQCommand::kResetLayout);
    // The reset has to undo all three, leaving every pane docked, visible and back in the left
    // area.
    for (auto pane : {CVQMainFrame::VQPane::kProjects, CVQMainFrame::VQPane::kContents,
                      CVQMainFrame::VQPane::kLog}) {
        EXPECT_FALSE(Frame().Pane(pane)->isFloating());
        EXPECT_FALSE(Frame().Pane(pane)->isHidden());
        EXPECT_EQ(Frame().dockWidgetArea(Frame().Pane(pane)), Qt::LeftDockWidgetArea);
    }
    // tabifiedDockWidgets lists the other docks in the log's tab group, so 2 means all three panes
    // end up tabbed together.
    EXPECT_EQ(Frame().tabifiedDockWidgets(log).size(), 2);
    // The View action of the projects pane is checked again now that the pane shows.
    EXPECT_TRUE(Commands().Action(VQCommand::kPaneProjects)->isChecked());
}

TEST_F(LookWindowTest, ASkinFileColoursTheAreasAndItsPictures) {
    Start();
    // An 8 by 8 picture of one colour, stored under an upper-case extension next to kSkinInf.
    const QString path =
        WriteSkin("blue.zip", {{"Skin.inf", kSkinInf},
                               {"toolbarbkgrnd.BMP", Bitmap({8, 8}, QColor("#405060"))}});
    UseSkin(path);
    // Every check after this needs the skin to have been accepted, so a refusal ends the test
    // here.
    ASSERT_EQ(app->SkinMan().Type(), CVQSkinMan::kSkinFile);
    EXPECT_EQ(app->Options().skinFile, path.toStdString());
    EXPECT_EQ(PaneColor(), QColor("#336699"));
    const QPalette pane = Frame().Pane(CVQMainFrame::VQPane::kContents)->palette();
    // The Left Pane.Tree section fills the pane's Base and Text roles, beside the Left Pane's
    // Window colour.
    EXPECT_EQ(pane.color(QPalette::Base), QColor("#FFF8E0"));
    EXPECT_EQ(pane.color(QPalette::Text), QColor("#202020"));
    // Right Pane colours the main view. Its Download Info subsection colours the download-info
    // tab, which is found by its index.
    EXPECT_EQ(Frame().MainView()->palette().color(QPalette::Window), QColor("#D8E4F0"));
    QWidget* info =
        Frame().MainView()->widget(static_cast<int>(CVQMainFrame::VQTab::kDownloadInfo));
    EXPECT_EQ(info->palette().color(QPalette::Window), QColor("#E0F0E0"));
    // The Popup Menu section reaches menus through the palette Qt keeps for the QMenu class name.
    EXPECT_EQ(QApplication::palette("QMenu").color(QPalette::Window), QColor("#FAFAF0"));
    EXPECT_EQ(QApplication::palette("QMenu").color(QPalette::Highlight), QColor("#FFCC00"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QColor("#EAF0F6")); // dialogs
    // The Status Bar colour is compared pixel for pixel, so the bar has to be painted with exactly
    // that colour.
    EXPECT_EQ(StatusBarPixel(), QColor("#224466"));
    // The toolbar's picture, found whatever the case of its name.
    const QBrush toolbar = Frame().Ribbon()->palette().brush(QPalette::Window);
    ASSERT_FALSE(toolbar.texture().isNull());
    // The texture is the skin's picture itself: an inner pixel has the colour the picture was
    // written with.
    EXPECT_EQ(toolbar.texture().toImage().pixelColor(3, 3), QColor("#405060"));
    // The skin manager hands out the same 8 by 8 picture under index 2.
    EXPECT_EQ(app->SkinMan().GetSkinBitmap(2).size(), QSize(8, 8));
    // Back to a theme: nothing of the skin is left.
    Commands().Trigger(VQCommand::kThemeOffice2007Silver);
    // Switching to a theme replaces the skin's colours, texture and pictures rather than layering
    // over them.
    EXPECT_EQ(PaneColor(), QColor("#D0D4DD"));
    EXPECT_TRUE(Frame().Ribbon()->palette().brush(QPalette::Window).texture().isNull());
    EXPECT_TRUE(app->SkinMan().GetSkinBitmap(2).isNull());
}

TEST_F(LookWindowTest, AHostileSkinChangesNothingAndSaysWhy) {
    // A header claiming 60000 by 60000 pixels, 3.6 billion in all, with no pixel data behind it.
    const QByteArray huge = ClaimedBitmap(60000, 60000);
    // reason is text the warning box has to contain. entries are zipped by WriteSkin and raw bytes
    // are written as given. With both empty nothing is written, so the path names no file.
    struct Case {
        const char* file;
        std::vector<std::pair<QByteArray, QByteArray>> entries;
        QByteArray raw; // written as it is when not empty
        const char* reason;
    };
    // One case for each way a skin can be refused: entry names that leave the folder by .. or by
    // an absolute path, no Skin.inf, an archive cut to its first 40 bytes, an oversized picture, a
    // picture that cannot be decoded, a 400 KiB Skin.inf, and a file that does not exist.
    const std::vector<Case> cases = {
        {"dots.zip", {{"Skin.inf", kSkinInf}, {"../../evil.txt", "x"}}, {}, "../../evil.txt"},
        {"absolute.zip", {{"Skin.inf", kSkinInf}, {"/tmp/evil.txt", "x"}}, {}, "/tmp/evil.txt"},
        {"noinf.zip", {{"Readme.txt", "no skin here"}}, {}, "holds no \"Skin.inf\""},
        {"damaged.zip", {}, StoredZip({{"Skin.inf", kSkinInf}}).left(40), "damaged"},
        {"huge.zip", {{"Skin.inf", kSkinInf}, {"LPaneBkgrnd.bmp", huge}}, {}, "LPaneBkgrnd.bmp"},
        {"broken.zip",
         {{"Skin.inf", kSkinInf}, {"DialogBkgrnd.bmp", "BM not a picture"}},
         {},
         "DialogBkgrnd.bmp"},
        {"biginf.zip", {{"Skin.inf", QByteArray(400 * 1024, ';')}}, {}, "too large"},
        {"missing.zip", {}, {}, "cannot be opened"},
    };
    Start();
    // Blue is applied first so that each refusal can be compared with a known look. The palette
    // copy holds what the whole program shows.
    Commands().Trigger(VQCommand::kThemeOffice2007Blue);
    const QPalette program = QApplication::palette();
    for (const Case& c : cases) {
        QString path = QString::fromStdString(dir.File(c.file));
        if (!c.raw.isEmpty()) {
            QFile file(path);
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write(c.raw);
        } else if (!c.entries.empty()) {
            path = WriteSkin(c.file, c.entries);
        }
        // A fresh answerer for each case expects exactly one message box and presses Ok on it.
        CVQModalAnswerer answerer;
        answerer.Answer(QMessageBox::Ok);
        UseSkin(path);
        ASSERT_TRUE(answerer.AllAnswered()) << c.file;
        // front() is the first box shown, so each case's warning has to name its own reason and
        // carry the warning icon.
        EXPECT_TRUE(answerer.Texts().front().contains(QString::fromUtf8(c.reason))) << c.file;
        EXPECT_EQ(answerer.Icons().front(), QMessageBox::Warning);
        // A refused skin leaves everything as before: Blue's pane colour, the whole palette, and
        // stored options that still name Office 2007 Blue with skin files off.
        EXPECT_EQ(PaneColor(), QColor("#BFDBFF")) << c.file;
        EXPECT_EQ(QApplication::palette(), program) << c.file;
        EXPECT_EQ(app->Options().skinType, CVQSkinMan::kOffice2007) << c.file;
        EXPECT_EQ(app->Options().skinStyle, CVQSkinMan::kBlue) << c.file;
        EXPECT_FALSE(app->Options().useSkinFile) << c.file;
    }
    // After all the cases, no entry was written where its name pointed, neither beside the
    // archives nor at the absolute path.
    EXPECT_FALSE(QFile::exists(QString::fromStdString(dir.File("evil.txt"))));
    EXPECT_FALSE(QFile::exists(QStringLiteral("/tmp/evil.txt")));
}

// --- The welcome page -------------------------------------------------------------------------

class WelcomePageTest : public CVQWindowFixture {
protected:
    // The welcome folder sits under the data directory of the temporary folder. Page is its
    // Welcome.htm as a file URL.
    QString Folder() { return QString::fromStdString(dir.File("data/Velloquin/_VQwelcome")); }
    QUrl Page() { return QUrl::fromLocalFile(Folder() + QStringLiteral("/Welcome.htm")); }
    // A link is the page's own URL with one word as its query, the form the page's HREFs take,
    // such as ?program_options.
    QUrl Link(const QString& word) {
        QUrl link = Page();
        link.setQuery(word);
        return link;
    }
};

TEST_F(WelcomePageTest, WrittenAtEveryStartAndShownAsTheOptionSays) {
    Start();
    // The page is read back from disk after start. Its placeholders must be filled in, and the
    // title, a command link and the UTF-8 charset must be present.
    QFile page(Page().toLocalFile());
    ASSERT_TRUE(page.open(QIODevice::ReadOnly));
    const QByteArray text = page.readAll();
    EXPECT_FALSE(text.contains("VQ_REPLACE"));
    EXPECT_TRUE(text.contains("<TITLE>Welcome</TITLE>"));
    EXPECT_TRUE(text.contains("HREF=\"?program_options\" class=\"bluelink\""));
    EXPECT_TRUE(text.contains("CHARSET=UTF-8"));
    EXPECT_FALSE(text.contains("You can also...")); // the page has no place for it
    // Each picture the page uses has to be a readable image. QImage is null for a missing or
    // undecodable file.
    for (const char* picture : {"vqlogo.gif", "welcome01.gif", "welcome02.gif", "welcome03.gif",
                                "bkgrnd.jpg", "blank.gif", "group_box.gif", "group_footer.gif",
                                "group_header_1.gif", "group_header_2.gif"}) {
        EXPECT_FALSE(QImage(Folder() + QLatin1Char('/') + QLatin1String(picture)).isNull())
            << picture;
    }
    // "ShowWelcome" 1 and no project: the page is shown at start.
    ASSERT_TRUE(WaitUntil([] { return CVQFakeBrowserControl::Last()->url.isValid(); }));
    EXPECT_EQ(CVQFakeBrowserControl::Last()->url, Page());
    Stop();

    // A deleted folder comes back; with "ShowWelcome" 0 the browser stays empty.
    ASSERT_TRUE(QDir(Folder()).removeRecursively());
    CVQRegistry(registryPath).WriteInt("Options", "ShowWelcome", 0);
    Start();
    // Posted work runs before the checks. The page is written again, yet nothing is navigated to.
    QApplication::processEvents();
    EXPECT_TRUE(QFile::exists(Page().toLocalFile()));
    EXPECT_TRUE(CVQFakeBrowserControl::Last()->navigations.empty());
    // "Home" shows it whatever the option says.
    Commands().Trigger(VQCommand::kHome);
    EXPECT_EQ(CVQFakeBrowserControl::Last()->url, Page());
}

TEST_F(WelcomePageTest, ItsLinksRunTheirCommandsAndNeverNavigate) {
    Start();
    Commands().Trigger(VQCommand::kHome);
    CVQFakeBrowserControl* browser = CVQFakeBrowserControl::Last();
    ASSERT_EQ(browser->url, Page());
    // The navigations made so far, so that later clicks can be shown to add none.
    const std::size_t navigations = browser->navigations.size();
    std::vector<VQCommand> ran;
    const struct {
        const char* word;
        VQCommand command;
    } links[] = {
        {"program_options", VQCommand::kOptions},
        {"PROJECT_SETTINGS", VQCommand::kSettings},
        {"scheduler", VQCommand::kSchedule},
        {"help", VQCommand::kHelpTopics},
    };
    // Each command's handler is replaced by one that records it, so no dialog opens. Each lambda
    // captures its command by value.
    for (const auto& link : links)
        Commands().SetHandler(link.command, [&ran, c = link.command] { ran.push_back(c); });
    // Commands that need a project, such as Settings, are enabled only while one is open.
    // Reporting a project as open lets their links run.
    Commands().Update(/*projectOpen=*/true, /*downloadRuns=*/false);
    for (const auto& link : links) {
        ran.clear();
        // PROJECT_SETTINGS is written in upper case, so a word matches its command whatever its
        // case.
        browser->Click(Link(QString::fromLatin1(link.word)));
        // The command may run after Click returns, hence the wait of up to 5000 ms. Each click
        // must run exactly its own command once, with the browser staying on the page.
        ASSERT_TRUE(WaitUntil([&] { return !ran.empty(); }, 5000)) << link.word;
        EXPECT_EQ(ran, std::vector<VQCommand>{link.command}) << link.word;
        EXPECT_EQ(browser->url, Page()) << link.word;
    }
    // Another word does nothing, and goes nowhere either.
    ran.clear();
    // A word that names no command is neither run nor followed.
    browser->Click(Link(QStringLiteral("format_disk")));
    QApplication::processEvents();
    EXPECT_TRUE(ran.empty());
    EXPECT_EQ(browser->navigations.size(), navigations);
    // The same words on any other page are ordinary links.
    const QUrl elsewhere(QStringLiteral("http://127.0.0.1:9/Welcome.htm?help"));
    browser->Click(elsewhere);
    EXPECT_EQ(browser->url, elsewhere);
    EXPECT_TRUE(ran.empty());
}

// LinkCommand gives three kinds of result: no value for a URL that is not the page with a word,
// kCount for the page with an unknown word, and the command otherwise. Matching ignores the word's
// case and a ./ in the path.
TEST(WelcomeLinks, OnlyThePageItselfFollowedByAWordIsACommand) {
    const QUrl page = QUrl::fromLocalFile(
        QStringLiteral("/home/ann/.local/share/Velloquin/_VQwelcome/Welcome.htm"));
    const struct {
        const char* address;
        std::optional<VQCommand> command;
    } cases[] = {
        {"file:///home/ann/.local/share/Velloquin/_VQwelcome/Welcome.htm?program_options",
         VQCommand::kOptions},
        {"file:///home/ann/.local/share/Velloquin/_VQwelcome/Welcome.htm?Scheduler",
         VQCommand::kSchedule},
        {"file:///home/ann/.local/share/Velloquin/_VQwelcome/./Welcome.htm?help",
         VQCommand::kHelpTopics},
        {"file:///home/ann/.local/share/Velloquin/_VQwelcome/Welcome.htm?other", VQCommand::kCount},
        {"file:///home/ann/.local/share/Velloquin/_VQwelcome/Welcome.htm", std::nullopt},
        {"file:///home/ann/.local/share/Velloquin/_VQwelcome/Welcome.htm?", std::nullopt},
        {"file:///home/ann/other.htm?help", std::nullopt},
        {"https://example.com/Welcome.htm?help", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(CVQWelcomePage::LinkCommand(QUrl(QString::fromLatin1(c.address)), page),
                  c.command)
            << c.address;
}

} // namespace
