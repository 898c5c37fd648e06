// Changing the language in the real window: every text of the window follows at once, English
// comes back, a damaged file keeps English with a message, and the first start takes the
// language Language.ini names. A marked language (each text of the string lists with a mark in
// front, made by the text-table tool) shows any text that does not follow.
#include "core/resources/language_file.h"
#include "core/resources/string_table.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/dialogs/language_dlg.h"
#include "desktop/shell/dialogs/options_dlg.h"
#include "desktop/shell/download_info/download_info.h"
#include "desktop/shell/language/language_list_widget.h"
#include "desktop/shell/language/language_menu.h"
#include "desktop/shell/ribbon/key_tips.h"
#include "desktop/shell/ribbon/menu_button.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "platform/registry.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/modal_answerer.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDockWidget>
#include <QGroupBox>
#include <QLabel>
#include <QMenu>
#include <QStatusBar>
#include <QTabBar>
#include <QTest>
#include <QWizard>
#include <filesystem>
#include <fstream>
#include <map>

namespace {

// The prefix that the marked language file puts in front of each of its texts.
const QString kMark = QStringLiteral("\u00dc\u00b7");

// Each text the window shows, by where it is shown: actions (menus, toolbars, ribbon), labels,
// buttons, group titles, tabs, dock and window titles, the status bar, and the names screen
// readers say.
using CVQShownTexts = std::map<std::pair<const QObject*, QString>, QString>;

// Texts without letters, such as empty ones, separators or numbers, read the same in every
// language and would only add noise to the comparisons.
bool HasLetters(const QString& text) {
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.isLetter(); });
}

// Keys are the object and the kind of text, so two snapshots of the same window can be compared
// entry by entry; only texts with at least one letter are kept.
CVQShownTexts ShownTexts(QMainWindow& window) {
    CVQShownTexts shown;
    auto note = [&shown](const QObject* where, const QString& what, const QString& text) {
        if (HasLetters(text))
            shown[{where, what}] = text;
    };
    // findChildren returns descendants only, so the main window is added to note its own title.
    QList<QWidget*> widgets = window.findChildren<QWidget*>();
    widgets << &window;
    for (QWidget* w : widgets) {
        // Widgets that belong to another top-level window are skipped, while child windows such as
        // menus are kept; the language menu is skipped because it lists each language under its
        // own name.
        if (qobject_cast<CVQLanguageMenu*>(w) || (!w->isWindow() && w->window() != &window))
            continue; // the languages' own names
        if (w->isWindow() || qobject_cast<QDockWidget*>(w))
            note(w, "title", w->windowTitle());
        // Qt names the buttons it adds to tab bars and dock titles in its own language.
        const bool qtsOwn = w->objectName().startsWith(QLatin1String("qt_")) ||
                            qobject_cast<QTabBar*>(w->parentWidget());
        // Names of Qt's own buttons would fail the checks, as Qt does not translate them with the
        // program's file.
        if (!qtsOwn)
            note(w, "accessible name", w->accessibleName());
        if (auto* label = qobject_cast<QLabel*>(w))
            note(w, "label", label->text());
        if (auto* button = qobject_cast<QAbstractButton*>(w))
            note(w, "button", button->text());
        if (auto* group = qobject_cast<QGroupBox*>(w))
            note(w, "group", group->title());
        if (auto* bar = qobject_cast<QStatusBar*>(w))
            note(w, "status", bar->currentMessage());
        if (auto* tabs = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < tabs->count(); ++i)
                note(w, QStringLiteral("tab %1").arg(i), tabs->tabText(i));
        // An action shown in both a menu and a toolbar has one key, since the key is the action
        // and not the widget, so it is noted only once.
        for (QAction* action : w->actions()) {
            note(action, "action", action->text());
            note(action, "tooltip", action->toolTip());
            note(action, "status tip", action->statusTip());
        }
    }
    return shown;
}

// The identifiers whose text in the built-in table is text.
std::vector<int> IdsOf(const QString& text) {
    std::vector<int> ids;
    for (int id : VQStringIds()) {
        const QString builtin = QString::fromUtf8(VQBuiltinText(id));
        if (builtin == text || builtin.section(QLatin1Char('\n'), 0, 0) == text ||
            builtin.section(QLatin1Char('\n'), 1) == text)
            ids.push_back(id);
    }
    return ids;
}

class LanguageWindowTest : public CVQWindowFixture {
protected:
    // Each test gets the marked file and a damaged one in the user folder; the damaged file holds
    // only a header line and no texts.
    LanguageWindowTest() {
        std::filesystem::create_directories(userFolder);
        std::filesystem::copy_file(VQ_TEST_MARKED_WLG, userFolder + "/marked.wlg");
        std::ofstream(userFolder + "/damaged.wlg") << "Velloquin Language File v1.0";
    }

    // Chooses a language from the window's "Language" menu, as a click does.
    void ChooseFromMenu(const QString& name) {
        // The language entries are the submenu of the Language command's action.
        QMenu* menu = Commands().Action(VQCommand::kLanguage)->menu();
        ASSERT_TRUE(menu);
        for (QAction* item : menu->actions())
            if (item->text() == name) {
                item->trigger();
                // Lets queued work from the change run before the caller takes a snapshot.
                QApplication::processEvents();
                return;
            }
        // FAIL returns from this helper, so the calling test goes on with the language unchanged.
        FAIL() << "no language " << name.toStdString();
    }

    const std::string userFolder = dir.File("data/Velloquin");
};

TEST_F(LanguageWindowTest, EveryTextOfTheWindowFollowsTheLanguageAndComesBack) {
    // The ribbon and the classic menus build different widgets, so the whole check runs once per
    // layout; the setting is written before Start because it is read when the window is made.
    for (const bool ribbon : {true, false}) {
        SCOPED_TRACE(ribbon ? "ribbon" : "menus");
        CVQRegistry(registryPath).WriteInt("Options", "UseRibbonUI", ribbon ? 1 : 0);
        CVQMainFrame& frame = Start();
        const CVQShownTexts english = ShownTexts(frame);

        ChooseFromMenu("Marked");
        EXPECT_TRUE(app->Options().useLngFile);
        EXPECT_EQ(app->Options().lngFile, "marked.wlg");
        const CVQShownTexts marked = ShownTexts(frame);
        int changed = 0;
        // Only places present in both snapshots are compared; a widget that is gone or has lost
        // its letters is skipped.
        for (const auto& [where, text] : english) {
            if (!marked.count(where))
                continue;
            const QString& now = marked.at(where);
            // A text of the program's own, composed or not, shows its mark.
            EXPECT_TRUE(now.contains(kMark))
                << where.second.toStdString() << ": '" << text.toStdString() << "' became '"
                << now.toStdString() << "'";
            changed += now != text;
        }
        // More than 200 changed texts shows that the bulk of the window followed, not just a few.
        EXPECT_GT(changed, 200) << changed;

        // While the marked language is on, even the English entry of the menu carries the mark.
        ChooseFromMenu(kMark + QStringLiteral("English"));
        EXPECT_FALSE(app->Options().useLngFile);
        const CVQShownTexts back = ShownTexts(frame);
        // Each text must come back exactly as it was in English.
        for (const auto& [where, text] : english) {
            if (back.count(where)) {
                EXPECT_EQ(back.at(where), text) << where.second.toStdString();
            }
        }
        Stop();
    }
}

TEST_F(LanguageWindowTest, GermanFromTheOptionsDialogAndInDialogsOpenedAfterwards) {
    CVQLng german;
    // Loaded on its own so the test knows which texts to expect.
    ASSERT_TRUE(german.Load(VQ_TEST_BUILD_DATA_DIR "/german.wlg"));
    CVQMainFrame& frame = Start();
    const CVQShownTexts english = ShownTexts(frame);

    CVQModalAnswerer answerer;
    answerer.Handle([](QWidget* modal) {
        auto* options = qobject_cast<CVQOptionsDlg*>(modal);
        ASSERT_TRUE(options);
        options->ShowPage(CVQOptionsDlg::VQPage::kLanguage);
        auto* list = options->findChild<CVQLanguageListWidget*>();
        ASSERT_TRUE(list);
        const QList<QListWidgetItem*> items = list->findItems("German", Qt::MatchExactly);
        ASSERT_EQ(items.size(), 1);
        list->setCurrentItem(items.front());
        options->accept();
    });
    Commands().Trigger(VQCommand::kOptions);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(app->Options().lngFile, "german.wlg");

    // Each text is the German one where the German file has it.
    const CVQShownTexts shown = ShownTexts(frame);
    int germanTexts = 0;
    // For each English text, the German full text and both of its parts are allowed; texts whose
    // ids the German file lacks stay English and are skipped.
    for (const auto& [where, text] : english) {
        QStringList expected;
        for (int id : IdsOf(text))
            if (const auto translated = german.Text(id))
                expected << QString::fromStdString(*translated)
                         << QString::fromStdString(*translated).section(QLatin1Char('\n'), 0, 0)
                         << QString::fromStdString(*translated).section(QLatin1Char('\n'), 1);
        if (expected.isEmpty() || !shown.count(where))
            continue;
        ++germanTexts;
        EXPECT_TRUE(expected.contains(shown.at(where)))
            << where.second.toStdString() << ": '" << text.toStdString() << "' is '"
            << shown.at(where).toStdString() << "', expected one of "
            << expected.join(" | ").toStdString();
    }
    // At least one text compared, so an empty loop cannot pass.
    EXPECT_GT(germanTexts, 0);
    EXPECT_EQ(Commands().Action(VQCommand::kLanguage)->text(),
              QString::fromStdString(*german.Text(IDS_LNG_MENU)));

    // The ribbon's key tips take the German letters.
    frame.show();
    // Alt shows the key tips; their letters must come from the German file, and Escape hides them
    // again.
    QTest::keyClick(&frame, Qt::Key_Alt);
    CVQKeyTips& tips = frame.Ribbon()->KeyTips();
    EXPECT_EQ(tips.LetterOf(frame.Ribbon()->MainButton()).toStdString(),
              *german.Text(IDS_KEYTIP_MAIN_BUTTON));
    EXPECT_TRUE(tips.Letters().contains(QString::fromStdString(*german.Text(IDS_KEYTIP_HOME))));
    QTest::keyClick(&frame, Qt::Key_Escape);

    // A dialog opened afterwards is made in German.
    answerer.Handle([&german](QWidget* modal) {
        // When the German file has no title, the built-in one is expected.
        const auto title = german.Text(IDS_OPT_TITLE);
        EXPECT_EQ(modal->windowTitle(),
                  title ? QString::fromStdString(*title) : QString(VQBuiltinText(IDS_OPT_TITLE)));
        auto* list = modal->findChild<CVQLanguageListWidget*>();
        // The Options dialog shows German as the current choice.
        EXPECT_EQ(list->currentItem()->text(), "German");
        static_cast<QDialog*>(modal)->reject();
    });
    Commands().Trigger(VQCommand::kOptions);
    EXPECT_TRUE(answerer.AllAnswered());
}

// The damaged file is chosen while Marked is on: an error box appears, and the window ends up in
// English rather than in Marked.
TEST_F(LanguageWindowTest, ADamagedFileKeepsEnglishWithAMessage) {
    CVQMainFrame& frame = Start();
    ChooseFromMenu("Marked");
    CVQModalAnswerer answerer;
    answerer.Answer(QMessageBox::Ok);
    ChooseFromMenu("Damaged");
    ASSERT_TRUE(answerer.AllAnswered());
    const QString path = QString::fromStdString(userFolder + "/damaged.wlg");
    EXPECT_EQ(answerer.Texts(), QStringList("Cannot open the file '" + path + "'."));
    EXPECT_EQ(answerer.Icons(), std::vector<QMessageBox::Icon>{QMessageBox::Critical});
    // No mark in front, so the text is English and not the previously chosen marked one.
    EXPECT_EQ(Commands().Action(VQCommand::kLanguage)->text(), "&Language");
    EXPECT_EQ(frame.Pane(CVQMainFrame::VQPane::kLog)->windowTitle(), "Log File");

    // The next start says it again, and starts in English.
    Stop();
    // The damaged file stays the choice, so the next start shows the same error box before falling
    // back to English.
    answerer.Answer(QMessageBox::Ok);
    Start();
    EXPECT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(Commands().Action(VQCommand::kLanguage)->text(), "&Language");
}

TEST_F(LanguageWindowTest, TheLanguageOfTheLastRunAndLanguageIniOnTheFirstStart) {
    CVQRegistry registry(registryPath);
    registry.WriteInt("Options", "UseLngFile", 1);
    // The stored name differs in case from marked.wlg on disk and must still be found.
    registry.WriteString("Options", "LngFile", "MARKED.wlg"); // any case
    // Flushed so the values are on disk before Start reads them.
    registry.Flush();
    Start();
    EXPECT_EQ(Commands().Action(VQCommand::kLanguage)->text(), kMark + "&Language");
    Stop();

    // A fresh start: Language.ini names the language, the language dialog shows it chosen.
    CVQRegistry fresh(registryPath);
    // Without FirstRun the start counts as a first start, and with UseLngFile at 0 the language
    // must come from Language.ini.
    fresh.Remove("Options", "FirstRun");
    fresh.WriteInt("Options", "UseLngFile", 0);
    fresh.Flush();
    std::ofstream(userFolder + "/Language.ini") << "// the language of the first start\n"
                                                << "LngFile = \"marked.wlg\"\n";
    CVQModalAnswerer answerer;
    QString chosen;
    answerer.Handle([&chosen](QWidget* modal) {
        auto* dialog = qobject_cast<CVQLanguageDlg*>(modal);
        ASSERT_TRUE(dialog);
        chosen = QString::fromStdString(dialog->LngFile());
        dialog->accept();
    });
    // The second modal of the first start is a wizard, rejected so the start can end.
    answerer.Handle([](QWidget* modal) { static_cast<QWizard*>(modal)->reject(); });
    Start();
    // The first-start modals are waited for rather than checked at once after Start.
    ASSERT_TRUE(WaitUntil([&] { return answerer.AllAnswered(); }));
    EXPECT_EQ(chosen, "marked.wlg");
    // The language dialog's title already has the mark, so the language named in Language.ini is
    // applied before the dialog is shown.
    EXPECT_EQ(answerer.Titles().value(0), kMark + "Choose the Language");
    EXPECT_EQ(Commands().Action(VQCommand::kLanguage)->text(), kMark + "&Language");
}

// A language's font adjustments: dialogs, their controls and the Download Info tab take the
// dialog adjustment, the browser's address bar the message-font one; English puts the program's
// fonts back. A hostile height stays within what a window shows.
TEST_F(LanguageWindowTest, DialogsAndTheBrowserBarTakeTheLanguagesFonts) {
    // The marked file is read whole, its font fields are overwritten, and the result is saved as
    // fonts.wlg.
    std::ifstream in(VQ_TEST_MARKED_WLG, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Writes height and weight as four little-endian bytes each at at and at+4, the
    // pitch-and-family byte at at+9 and the face from at+10 on.
    auto put = [&bytes](std::size_t at, std::int32_t height, std::int32_t weight,
                        std::uint8_t pitchAndFamily, const std::string& face) {
        for (int i = 0; i < 4; ++i) {
            bytes[at + i] =
                static_cast<char>((static_cast<std::uint32_t>(height) >> (8 * i)) & 0xFF);
            bytes[at + 4 + i] =
                static_cast<char>((static_cast<std::uint32_t>(weight) >> (8 * i)) & 0xFF);
        }
        bytes[at + 9] = static_cast<char>(pitchAndFamily);
        std::copy(face.begin(), face.end(), bytes.begin() + static_cast<std::ptrdiff_t>(at + 10));
    };
    // INT32_MIN is the most extreme height there is; the test expects the address bar to end at 72
    // pixels.
    put(68, INT32_MIN, 0, 0, "");                     // the message font: its height only
    // A height of -17 shows as a pixel size of 17, weight 700 as Bold, and 0x11 as fixed pitch
    // with a serif hint, as the loop below checks.
    put(112, -17, 700, 0x11, "Velloquin Test Serif"); // dialogs: face, height, weight, fixed serif
    std::ofstream(userFolder + "/fonts.wlg", std::ios::binary) << bytes;

    CVQMainFrame& frame = Start();
    // Taken before the change so the check below can tell that unaffected widgets keep the
    // program's font.
    const QFont program = QApplication::font();
    // Made before the change, so it shows that existing dialogs follow as well as new ones.
    QDialog before;
    QLabel* label = new QLabel("x", &before);
    auto* info = frame.findChild<CVQDownldInfo*>();
    ASSERT_TRUE(info);
    QComboBox* address = frame.Browser()->AddressBar();
    auto* infoPart = info->findChild<QWidget*>();
    ASSERT_TRUE(infoPart);

    ChooseFromMenu("Fonts");
    QDialog after;
    // Polishing is when a dialog takes the language's font, so the check can run without showing
    // it.
    after.ensurePolished(); // as a dialog is when it is shown
    for (const QWidget* w :
         {static_cast<const QWidget*>(&before), static_cast<const QWidget*>(label),
          static_cast<const QWidget*>(&after), static_cast<const QWidget*>(info),
          static_cast<const QWidget*>(infoPart)}) {
        EXPECT_EQ(w->font().family(), "Velloquin Test Serif") << w->metaObject()->className();
        EXPECT_EQ(w->font().pixelSize(), 17) << w->metaObject()->className();
        EXPECT_EQ(w->font().weight(), QFont::Bold) << w->metaObject()->className();
        EXPECT_TRUE(w->font().fixedPitch()) << w->metaObject()->className();
        EXPECT_EQ(w->font().styleHint(), QFont::Serif) << w->metaObject()->className();
    }
    EXPECT_EQ(address->font().pixelSize(), 72);
    // The message-font entry sets only a height, so the address bar keeps the program's face, and
    // the main window keeps the program's font entirely.
    EXPECT_EQ(address->font().family(), program.family());
    EXPECT_EQ(frame.font().family(), program.family());

    ChooseFromMenu(kMark + QStringLiteral("English"));
    // Back in English, each widget returns exactly to the program's font, compared through the
    // full font description.
    for (const QWidget* w :
         {static_cast<const QWidget*>(label), static_cast<const QWidget*>(info),
          static_cast<const QWidget*>(infoPart), static_cast<const QWidget*>(address)})
        EXPECT_EQ(w->font().toString(), program.toString()) << w->metaObject()->className();
    Stop();
}

} // namespace
