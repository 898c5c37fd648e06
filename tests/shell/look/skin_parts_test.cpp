// What a skin file gives besides the areas' colours, in the real window: the toolbar pictures
// cut from its image strips, the splitter's colours, the time displays' colours and the message
// boxes' background bitmap; all of it gone again with a theme.
#include "core/project/program_options.h"
#include "desktop/shell/download_info/led_display.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/skin/skin_icons.h"
#include "desktop/shell/skin/skin_manager.h"
#include "tests/shell/look/skin_zip.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/modal_answerer.h"

#include <QAction>
#include <QApplication>
#include <QBuffer>
#include <QDockWidget>
#include <QFile>
#include <QImage>
#include <QMessageBox>
#include <QPainter>
#include <QStatusBar>
#include <QTabWidget>

namespace {

using vq::test::Bitmap;
using vq::test::StoredZip;

// A strip of 16 x 16 pictures, one colour each, with a transparent corner pixel in each.
QByteArray Strip(std::initializer_list<QColor> colors) {
    QImage strip(16 * static_cast<int>(colors.size()), 16, QImage::Format_RGB32);
    int x = 0;
    for (const QColor& color : colors) {
        QPainter(&strip).fillRect(x, 0, 16, 16, color);
        strip.setPixelColor(x, 0, QColor("#FF00FF"));
        x += 16;
    }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    strip.save(&buffer, "BMP");
    return bytes;
}

const QByteArray kPartsInf = "[General]\r\nVersion=1.00\r\n"
                             "[Toolbar]\r\nUseImageBmps=1\r\nButtonWidth=16\r\nButtonHeight=16\r\n"
                             "NumButtons=3\r\nTranspColor=#FF00FF\r\n"
                             "[Splitter]\r\nFaceColor=#884422\r\nHiliteColor=#FFEEDD\r\n"
                             "ShadowColor=#442211\r\nFrameColor=#110000\r\n"
                             "[Right Pane]\r\nUseBkgrndBmp=1\r\n"
                             "[Right Pane.Download Info]\r\nTimeElapsedColor=#FF8000\r\n"
                             "TimeRemainColor=#00C0FF\r\nPlotBkgrndColor=#202040\r\n"
                             "[Dialogs]\r\nBkgrndColor=#EAF0F6\r\nTextColor=#101820\r\n";

class SkinPartsTest : public CVQWindowFixture {
protected:
    void UseSkin(const std::vector<std::pair<QByteArray, QByteArray>>& entries) {
        const QString path = QString::fromStdString(dir.File("parts.zip"));
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(StoredZip(entries));
        file.close();
        CVQProgramOptions options = app->Options();
        options.skinType = CVQSkinMan::kSkinFile;
        options.useSkinFile = true;
        options.skinFile = path.toStdString();
        app->ApplyOptions(options);
        ASSERT_EQ(app->SkinMan().Type(), CVQSkinMan::kSkinFile);
    }
    QColor Pixel(VQCommand command, QIcon::Mode mode, QPoint at = {8, 8}) {
        const QIcon icon = Commands().Action(command)->icon();
        return icon.pixmap(QSize(16, 16), mode).toImage().pixelColor(at);
    }
    CVQLedDisplay* Led(const char* name) {
        return Frame().MainView()->findChild<CVQLedDisplay*>(QString::fromLatin1(name));
    }
    // The background a message box of the program shows, at a corner free of text and icon.
    QColor MessageBoxCorner() {
        QColor corner;
        CVQModalAnswerer answerer;
        answerer.Handle([&corner](QWidget* box) {
            corner = box->grab().toImage().pixelColor(box->width() - 3, 2);
            box->close();
        });
        vq::MessageBox(&Frame(), QStringLiteral("Look"), QMessageBox::Information);
        EXPECT_TRUE(answerer.AllAnswered());
        return corner;
    }
};

TEST_F(SkinPartsTest, TheSkinsPicturesAndColoursAndThemBackToTheTheme) {
    Start();
    const qint64 ownExit = Commands().Action(VQCommand::kExit)->icon().cacheKey();
    const qint64 ownStart = Commands().Action(VQCommand::kStart)->icon().cacheKey();
    UseSkin({{"Skin.inf", kPartsInf},
             {"MainToolbar.bmp", Strip({Qt::red, Qt::green, Qt::blue})},
             {"MainToolbarDisabled.bmp", Strip({Qt::gray, Qt::gray, Qt::gray})},
             {"MainToolbarHot.bmp", Strip({Qt::yellow, Qt::yellow, Qt::yellow})},
             {"DialogBkgrnd.bmp", Bitmap({4, 4}, QColor("#C0FFC0"))}});

    // The strip in the main toolbar's order (Exit, New, Open), the transparent colour cut out;
    // the fourth command is beyond the strip's three pictures and keeps its own.
    EXPECT_EQ(Pixel(VQCommand::kExit, QIcon::Normal), QColor(Qt::red));
    EXPECT_EQ(Pixel(VQCommand::kNew, QIcon::Normal), QColor(Qt::green));
    EXPECT_EQ(Pixel(VQCommand::kOpen, QIcon::Normal), QColor(Qt::blue));
    EXPECT_EQ(Pixel(VQCommand::kOpen, QIcon::Disabled), QColor(Qt::gray));
    EXPECT_EQ(Pixel(VQCommand::kOpen, QIcon::Active), QColor(Qt::yellow));
    EXPECT_EQ(Pixel(VQCommand::kExit, QIcon::Normal, {0, 0}).alpha(), 0);
    EXPECT_EQ(Commands().Action(VQCommand::kStart)->icon().cacheKey(), ownStart);

    // The splitter is the window's own background where the panes meet; the status bar keeps
    // the program's colour ("CLR_DEFAULT") in front of it.
    EXPECT_EQ(Frame().palette().color(QPalette::Window), QColor("#884422"));
    EXPECT_EQ(Frame().statusBar()->palette().color(QPalette::Window), QColor("#EAF0F6"));
    QApplication::processEvents();
    const QDockWidget* pane = Frame().Pane(CVQMainFrame::VQPane::kContents);
    const QImage window = Frame().grab().toImage();
    EXPECT_EQ(window.pixelColor(pane->geometry().right() + 2, pane->geometry().top() + 8),
              QColor("#884422"));

    EXPECT_EQ(Led("ElapsedTime")->LitColor(), QColor("#FF8000"));
    EXPECT_EQ(Led("RemainingTime")->LitColor(), QColor("#00C0FF"));
    EXPECT_EQ(Led("RemainingTime")->grab().toImage().pixelColor(1, 1), QColor("#202040"));

    EXPECT_EQ(MessageBoxCorner(), QColor("#C0FFC0"));

    Commands().Trigger(VQCommand::kThemeOffice2007Blue);
    EXPECT_EQ(Commands().Action(VQCommand::kExit)->icon().cacheKey(), ownExit);
    EXPECT_NE(Frame().palette().color(QPalette::Window), QColor("#884422"));
    EXPECT_EQ(Led("ElapsedTime")->LitColor(), QColor(0x5c, 0xf0, 0x6a));
    EXPECT_EQ(MessageBoxCorner(), QColor("#BFDBFF"));
}

// The strips come from skin files of anywhere: their sizes and counts never reach beyond the
// picture.
TEST(SkinIconsTest, CutsNoMoreThanTheStripHolds) {
    QImage strip(48, 16, QImage::Format_RGB32);
    strip.fill(Qt::white);
    struct Case {
        int width, height, count;
        std::size_t pictures;
        QSize size;
    };
    const Case cases[] = {
        {16, 16, 3, 3, {16, 16}}, {16, 16, 0, 3, {16, 16}},  {16, 16, 256, 3, {16, 16}},
        {0, 0, 0, 3, {16, 16}},   {16, 256, 2, 2, {16, 16}}, {64, 16, 1, 0, {}},
        {256, 256, 256, 0, {}},   {-5, -5, -1, 3, {16, 16}}, {24, 8, 5, 2, {24, 8}},
    };
    for (const Case& c : cases) {
        const auto pictures = CVQSkinIcons::Cut(strip, c.width, c.height, c.count, kClrNone);
        ASSERT_EQ(pictures.size(), c.pictures) << c.width << "x" << c.height << " " << c.count;
        if (!pictures.empty()) {
            EXPECT_EQ(pictures.front().size(), c.size);
        }
    }
    EXPECT_TRUE(CVQSkinIcons::Cut(QImage(), 16, 16, 3, kClrNone).empty());
}

} // namespace
