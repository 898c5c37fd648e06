// The first start of the program: the language choice and the connection wizard, once.
#include "core/net/dial_up.h"
#include "desktop/shell/dialogs/connection_wizard.h"
#include "desktop/shell/dialogs/language_dlg.h"
#include "platform/registry.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/fake_nmcli.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_printers.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <cstdlib>

namespace {

class FirstRunTest : public CVQWindowFixture {
protected:
    FirstRunTest() : CVQWindowFixture(/*firstRun=*/true) {
        // The proxy the desktop names is what the wizard starts from.
        ::setenv("http_proxy", "http://proxy.example:3128/", 1);
        ::unsetenv("ftp_proxy");
    }
    ~FirstRunTest() override { ::unsetenv("http_proxy"); }

    CVQFakeNmcli nmcli{"Office modem:gsm\nHome line:pppoe\n"};
};

// The language dialog confirmed, then the wizard's pages walked through as the choice says.
void AnswerFirstRun(CVQModalAnswerer& answerer, const std::function<void(QWizard&)>& walk) {
    answerer.Handle([](QWidget* modal) {
        ASSERT_TRUE(qobject_cast<CVQLanguageDlg*>(modal));
        static_cast<QDialog*>(modal)->accept();
    });
    answerer.Handle([walk](QWidget* modal) {
        auto* wizard = qobject_cast<QWizard*>(modal);
        ASSERT_TRUE(wizard);
        walk(*wizard);
        if (wizard->isVisible())
            wizard->reject();
    });
}

TEST_F(FirstRunTest, AFreshStartAsksOnceAndTheWizardFillsTheDialUpSettings) {
    nmcli.PutOnPath();
    CVQModalAnswerer answerer;
    QStringList titles;
    QStringList entries;
    AnswerFirstRun(answerer, [&](QWizard& wizard) {
        titles << wizard.windowTitle();
        CVQWindowFixture::Button(&wizard, "Using a modem (dial-up connection)")->click();
        wizard.next();
        titles << wizard.windowTitle();
        auto* entry = wizard.currentPage()->findChild<QComboBox*>();
        for (int i = 0; i < entry->count(); ++i)
            entries << entry->itemText(i);
        entry->setCurrentIndex(1);
        wizard.currentPage()->findChildren<QLineEdit*>().at(0)->setText("ann");
        wizard.next();
        titles << wizard.windowTitle();
        wizard.accept(); // Finish
    });
    Start();
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(answerer.Titles(), QStringList({"Choose the Language", "Welcome"}));
    EXPECT_EQ(titles, QStringList({"Welcome", "Welcome - Dial-up Settings", "Welcome - Finish"}));
    EXPECT_EQ(entries, QStringList({"Office modem", "Home line"}));
    EXPECT_EQ(app->Options().connType, CVQRas::kDialUp);
    EXPECT_EQ(app->Options().rasEntry, "Home line");
    EXPECT_EQ(app->Options().rasUserId, "ann");
    EXPECT_FALSE(app->Options().firstRun);
    Stop();
    EXPECT_EQ(CVQRegistry(registryPath).ReadInt("Options", "FirstRun", 1), 0);

    // The next start asks nothing.
    CVQModalAnswerer later;
    later.Handle([](QWidget* modal) { modal->close(); });
    Start();
    WaitUntil([] { return false; }, 300);
    EXPECT_TRUE(later.Titles().isEmpty());
    EXPECT_EQ(app->Options().connType, CVQRas::kDialUp);
}

TEST_F(FirstRunTest, CancellingTheWizardKeepsTheSystemsSettingsAndNoProxy) {
    nmcli.PutOnPath();
    CVQModalAnswerer answerer;
    bool prefilled = false;
    AnswerFirstRun(answerer, [&](QWizard& wizard) {
        const CVQProgramOptions shown = static_cast<CVQConnectionWizard&>(wizard).Options();
        prefilled = shown.useProxy && shown.proxyAddress == "proxy.example" &&
                    shown.proxyPort == 3128 && shown.connType == 2;
        wizard.reject();
    });
    Start();
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(prefilled);
    EXPECT_EQ(app->Options().connType, 2);
    EXPECT_FALSE(app->Options().useProxy);
    EXPECT_TRUE(app->Options().proxyAddress.empty());
    EXPECT_FALSE(app->Options().firstRun);
}

TEST_F(FirstRunTest, AFirstStartIsTheLanguageThenOneScreenThatFinishesAtOnce) {
    CVQRegistry registry(registryPath);
    registry.WriteInt("Options", "ShowTips", 1);
    registry.Flush();
    {
        CVQModalAnswerer answerer;
        bool finishOnFirstPage = false;
        AnswerFirstRun(answerer, [&](QWizard& wizard) {
            QAbstractButton* finish = wizard.button(QWizard::FinishButton);
            finishOnFirstPage = finish->isVisible() && finish->isEnabled();
            finish->click();
        });
        answerer.Handle([](QWidget* modal) { modal->close(); }); // a third screen, if one came
        Start();
        WaitUntil([] { return false; }, 300);
        EXPECT_EQ(answerer.Titles(), QStringList({"Choose the Language", "Welcome"}));
        EXPECT_TRUE(finishOnFirstPage);
        EXPECT_EQ(app->Options().connType, 2); // the system's settings
        Stop();
    }

    // The tips come from the next start on.
    CVQModalAnswerer later;
    later.Handle([](QWidget* modal) { modal->close(); });
    Start();
    WaitUntil([&] { return !later.Titles().isEmpty(); }, 3000);
    EXPECT_EQ(later.Titles(), QStringList({"Tip of the Day"}));
}

// The page order: a modem never shows the proxy page, the system's settings go straight to the
// end, a direct line asks for the proxy; without dial-up networking the modem cannot be chosen.
TEST_F(FirstRunTest, ThePagesFollowTheConnectionKind) {
    CVQProgramOptions options;
    {
        nmcli.PutOnPath();
        CVQRas ras(options);
        struct {
            const char* kind;
            int next;
        } const table[] = {{"Using a modem (dial-up connection)", CVQConnectionWizard::kDialUp},
                           {"Use the system's connection settings", CVQConnectionWizard::kFinish},
                           {"Direct (cable modem, LAN)", CVQConnectionWizard::kProxy}};
        for (const auto& row : table) {
            CVQConnectionWizard wizard(options, ras);
            wizard.show();
            Button(&wizard, row.kind)->click();
            wizard.next();
            EXPECT_EQ(wizard.currentId(), row.next) << row.kind;
            wizard.next();
            EXPECT_EQ(wizard.currentId(), CVQConnectionWizard::kFinish) << row.kind;
            wizard.back();
            EXPECT_EQ(wizard.currentId(), row.next == CVQConnectionWizard::kFinish
                                              ? CVQConnectionWizard::kWelcome
                                              : row.next)
                << row.kind;
        }
    }
    CVQTempDir empty;
    const std::string saved = std::getenv("PATH");
    ::setenv("PATH", empty.Path().c_str(), 1);
    CVQRas missing(options);
    ::setenv("PATH", saved.c_str(), 1);
    CVQConnectionWizard wizard(options, missing);
    EXPECT_FALSE(Button(&wizard, "Using a modem (dial-up connection)")->isEnabled());
    EXPECT_EQ(wizard.page(CVQConnectionWizard::kDialUp)->findChild<QComboBox*>()->count(), 0);
}

} // namespace
