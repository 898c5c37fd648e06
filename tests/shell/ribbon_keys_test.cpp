// The ribbon without a mouse: key tips shown by Alt or F10, a category chosen by its letter, a
// command run by its own, Escape back, and Alt with a letter of the first row at once.
#include "core/project/doc.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/ribbon/key_tips.h"
#include "desktop/shell/ribbon/menu_button.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/settings/project_wizard.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_wait.h"

#include <QApplication>
#include <QDirIterator>
#include <QDockWidget>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QSet>
#include <QTabBar>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

using VQRow = CVQKeyTips::VQRow;

class RibbonKeysTest : public CVQWindowFixture {
protected:
    CVQRibbonBar& Ribbon() {
        if (!app) {
            Start().show();
            QApplication::processEvents();
        }
        return *Frame().Ribbon();
    }
    CVQKeyTips& Tips() { return Ribbon().KeyTips(); }
    void Type(const char* letters) { QTest::keyClicks(&Frame(), QString::fromLatin1(letters)); }
    void Press(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        QTest::keyClick(&Frame(), key, modifiers);
    }
    // The letters shown are each shown once, and as many as the tips.
    void ExpectDistinctLettersShown() {
        const QStringList letters = Tips().Letters();
        EXPECT_EQ(QSet<QString>(letters.begin(), letters.end()).size(), letters.size())
            << letters.join(QLatin1Char(' ')).toStdString();
        int shown = 0;
        for (QLabel* label : Frame().findChildren<QLabel*>(QStringLiteral("KeyTip")))
            shown += label->isVisible() ? 1 : 0;
        EXPECT_EQ(shown, letters.size());
    }
    QToolButton* ButtonOf(VQCommand command) {
        for (QToolButton* button : Ribbon().findChildren<QToolButton*>())
            if (button->defaultAction() == Commands().Action(command))
                return button;
        ADD_FAILURE() << "no ribbon button";
        return nullptr;
    }
};

TEST_F(RibbonKeysTest, AltShowsTheCategoriesLettersAndEscapeStepsBack) {
    CVQRibbonBar& ribbon = Ribbon();
    Press(Qt::Key_Alt);
    ASSERT_EQ(Tips().Row(), VQRow::kCategories);
    EXPECT_EQ(Tips().LetterOf(ribbon.MainButton()), "F");
    for (const char* letter : {"H", "A", "D"})
        EXPECT_TRUE(Tips().Letters().contains(QLatin1String(letter))) << letter;
    ExpectDistinctLettersShown();

    Type("a");
    EXPECT_EQ(ribbon.Categories()->currentIndex(), 1) << "Advanced";
    ASSERT_EQ(Tips().Row(), VQRow::kCommands);
    ExpectDistinctLettersShown();
    for (QToolButton* button : ribbon.CurrentPage()->findChildren<QToolButton*>())
        EXPECT_FALSE(Tips().LetterOf(button).isEmpty()) << button->text().toStdString();

    // A letter no tip has changes nothing.
    QString unused;
    for (QChar letter = QLatin1Char('Z'); unused.isEmpty() && letter >= QLatin1Char('A');
         letter = QChar(letter.unicode() - 1))
        if (!Tips().Letters().contains(QString(letter)))
            unused = letter;
    QTest::keyClicks(&Frame(), unused.toLower());
    EXPECT_EQ(Tips().Row(), VQRow::kCommands);
    EXPECT_EQ(ribbon.Categories()->currentIndex(), 1);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Tips().Row(), VQRow::kCategories);
    Press(Qt::Key_Escape);
    EXPECT_EQ(Tips().Row(), VQRow::kNone);
    EXPECT_TRUE(Frame().findChildren<QLabel*>(QStringLiteral("KeyTip")).isEmpty());

    // F10 does as Alt, and a second press hides the letters again.
    Press(Qt::Key_F10);
    EXPECT_EQ(Tips().Row(), VQRow::kCategories);
    Press(Qt::Key_F10);
    EXPECT_EQ(Tips().Row(), VQRow::kNone);
}

TEST_F(RibbonKeysTest, ACommandsLetterRunsIt) {
    QDockWidget* log = (Ribbon(), Frame().Pane(CVQMainFrame::VQPane::kLog));
    ASSERT_FALSE(log->isHidden());
    Press(Qt::Key_F10);
    Type("a");
    const QString letter = Tips().LetterOf(ButtonOf(VQCommand::kPaneLog));
    ASSERT_FALSE(letter.isEmpty());
    QTest::keyClicks(&Frame(), letter.toLower());
    EXPECT_TRUE(log->isHidden()) << "\"Log File\" ran";
    EXPECT_EQ(Tips().Row(), VQRow::kNone);
}

TEST_F(RibbonKeysTest, AltWithALetterOfTheFirstRowActsAtOnce) {
    CVQRibbonBar& ribbon = Ribbon();
    Press(Qt::Key_D, Qt::AltModifier);
    EXPECT_EQ(ribbon.Categories()->currentIndex(), 2) << "Download";
    EXPECT_EQ(Tips().Row(), VQRow::kNone);
    Press(Qt::Key_H, Qt::AltModifier);
    EXPECT_EQ(ribbon.Categories()->currentIndex(), 0) << "Home";

    Press(Qt::Key_F, Qt::AltModifier);
    QMenu* menu = ribbon.MainButton()->ButtonMenu();
    EXPECT_TRUE(menu->isVisible()) << "the application button's menu";
    EXPECT_EQ(Tips().Row(), VQRow::kNone) << "the Alt of Alt+F shows no letters";
    menu->hide();
}

// With menus in place of the ribbon, F10 opens the first menu.
TEST_F(RibbonKeysTest, F10OpensTheFirstMenuOfTheMenuBar) {
    Ribbon();
    Frame().UseRibbon(false);
    QApplication::processEvents(); // the menu bar shows, and the ribbon goes
    Frame().activateWindow();      // a shortcut of the window's takes the keys of the active one
    ASSERT_TRUE(QTest::qWaitForWindowActive(&Frame()));
    Press(Qt::Key_F10);
    QMenu* file = Frame().menuBar()->actions().at(0)->menu();
    ASSERT_NE(file, nullptr);
    EXPECT_TRUE(file->isVisible());
    file->hide();
}

// Whether a file under folder holds text.
bool SomeFileHolds(const std::string& folder, const QByteArray& text) {
    QDirIterator files(QString::fromStdString(folder), QDir::Files, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        QFile file(files.next());
        if (file.open(QIODevice::ReadOnly) && file.readAll().contains(text))
            return true;
    }
    return false;
}

// A first project made and downloaded with the keyboard alone: "New Project" by its key tips,
// the wizard's pages by typing and Enter, "Start Download" by its key tips.
TEST_F(RibbonKeysTest, ANewProjectIsMadeAndDownloadedWithTheKeyboardAlone) {
    CVQTestHttpServer server;
    server.Content("/", "<p>reached by keys</p>", "text/html");
    ASSERT_TRUE(server.Start());
    Ribbon();
    app->Options().wizards = 1;
    app->Options().projectWizardStartDownload = 0;
    app->Options().lastFilesDir = dir.File("downloads"); // saved there without a question
    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        auto* wizard = qobject_cast<CVQPrjWiz*>(modal);
        ASSERT_NE(wizard, nullptr);
        // Each page has its first field focused and Enter for "Next >", then "Finish".
        auto type = [wizard](const QString& text) {
            QWidget* field = wizard->focusWidget() ? wizard->focusWidget() : wizard;
            QTest::keyClicks(field, text);
            QTest::keyClick(wizard->focusWidget() ? wizard->focusWidget() : wizard, Qt::Key_Return);
        };
        const std::pair<VQWizPage, QString> pages[] = {
            {VQWizPage::kWelcome, {}},
            {VQWizPage::kTitle, QStringLiteral("Keys")},
            {VQWizPage::kAddressMethod, {}},
            {VQWizPage::kUrl, QString::fromStdString(server.Url("/"))},
            {VQWizPage::kAuthentication, {}},
            {VQWizPage::kDirectory, {}},
            {VQWizPage::kOptions, {}},
            {VQWizPage::kFinish, {}},
        };
        for (const auto& [page, text] : pages) {
            ASSERT_EQ(wizard->Page(), page);
            type(text);
        }
    });
    Press(Qt::Key_F10);
    Type("h");
    QTest::keyClicks(&Frame(), Tips().LetterOf(ButtonOf(VQCommand::kNew)).toLower());
    ASSERT_TRUE(answerer.AllAnswered()) << "the wizard came and went";
    CVQDoc* doc = Frame().Host().Doc();
    ASSERT_NE(doc, nullptr);
    EXPECT_EQ(doc->Settings()->startUrl.front(), server.Url("/"));

    Press(Qt::Key_Alt);
    Type("h");
    QTest::keyClicks(&Frame(), Tips().LetterOf(ButtonOf(VQCommand::kStart)).toLower());
    ASSERT_TRUE(WaitUntil([&] { return Frame().Host().DownloadRuns(); }));
    ASSERT_TRUE(WaitUntil([&] { return !Frame().Host().DownloadRuns(); }));
    EXPECT_TRUE(SomeFileHolds(doc->Settings()->projectDir, "reached by keys"));
}

} // namespace
