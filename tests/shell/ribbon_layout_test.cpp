// The ribbon in German, the language with the longest captions here: at 1240 pixels every button
// of every category is as wide as its caption asks (no caption cut), the row stays inside the
// window, and with room enough every panel has its large buttons again.
#include "desktop/model/language_list.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/ribbon/ribbon_page.h"
#include "desktop/shell/ribbon/ribbon_panel.h"
#include "tests/shell/window_fixture.h"

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTabBar>
#include <QToolButton>
#include <filesystem>

namespace {

class RibbonLayoutTest : public CVQWindowFixture {
protected:
    RibbonLayoutTest() {
        std::filesystem::create_directories(dir.File("data/Velloquin"));
        std::filesystem::copy_file(VQ_TEST_BUILD_DATA_DIR "/german.wlg",
                                   dir.File("data/Velloquin/german.wlg"));
    }
    void ChooseGerman() {
        for (QAction* item : Commands().Action(VQCommand::kLanguage)->menu()->actions())
            if (item->text() == QStringLiteral("German"))
                item->trigger();
        QApplication::processEvents();
        ASSERT_EQ(app->Options().lngFile, "german.wlg");
    }
    CVQRibbonPage* ShownPage() {
        for (CVQRibbonPage* page : Frame().Ribbon()->findChildren<CVQRibbonPage*>())
            if (page->isVisible())
                return page;
        return nullptr;
    }
    void ShowCategory(int index) {
        Frame().Ribbon()->Categories()->setCurrentIndex(index);
        QApplication::processEvents();
        QApplication::processEvents(); // the fit after a language change is posted
    }
};

TEST_F(RibbonLayoutTest, EveryGermanCaptionReadsInFullAt1240Pixels) {
    Start();
    Frame().resize(1240, 820);
    ChooseGerman();
    for (int category = 0; category < 3; ++category) {
        ShowCategory(category);
        CVQRibbonPage* page = ShownPage();
        ASSERT_TRUE(page) << category;
        EXPECT_LE(page->NeededWidth(), page->width()) << category;
        for (QToolButton* button : page->findChildren<QToolButton*>()) {
            if (!button->isVisible())
                continue;
            EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
            EXPECT_LE(button->mapTo(page, QPoint(button->width(), 0)).x(), page->width())
                << button->text().toStdString();
        }
    }

    Frame().resize(2400, 820);
    for (int category = 0; category < 3; ++category) {
        ShowCategory(category);
        for (CVQRibbonPanel* panel : ShownPage()->Panels())
            EXPECT_FALSE(panel->IsCompact()) << category;
    }
    // Narrow again: the panels on the right give way first.
    Frame().resize(1240, 820);
    ShowCategory(0);
    const auto& panels = ShownPage()->Panels();
    EXPECT_TRUE(panels.back()->IsCompact());
    EXPECT_FALSE(panels.front()->IsCompact());
}

} // namespace
