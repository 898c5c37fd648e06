// "Export Project" through its wizard, clicked in the window: a folder copy, a copy into the
// device folder, an upload to the handheld app's stand-in, a cancelled copy that the next export
// completes, and the "AutoSync Settings" dialog behind the project settings.
#include "core/export/export_request.h"
#include "core/project/doc.h"
#include "desktop/shell/export/autosync_dlg.h"
#include "desktop/shell/export/export_wizard.h"
#include "desktop/shell/help_window.h"
#include "desktop/shell/settings/project_settings_dlg.h"
#include "tests/shell/window_fixture.h"
#include "tests/support/handheld_app_server.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/test_files.h"

#include <QComboBox>
#include <QDirIterator>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressDialog>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

namespace {

namespace fs = std::filesystem;
using VQPage = CVQExportWizard::VQPage;

constexpr int kPages = 40;

class ExportWizardWindowTest : public CVQWindowFixture {
protected:
    ExportWizardWindowTest() {
        std::string index = "<html><body>";
        for (int i = 0; i < kPages; ++i) {
            const std::string name = "p" + std::to_string(i) + ".html";
            index += "<a href=\"" + name + "\">" + name + "</a>\n";
            server.Content("/" + name,
                           "<table width=\"600\"><tr><td width=\"300\">page " + std::to_string(i) +
                               "</td></tr></table>",
                           "text/html");
        }
        server.Content("/", index + "</body></html>", "text/html");
        server.Start();
        UnsetDrives();
    }
    ~ExportWizardWindowTest() override { UnsetDrives(); }

    static void UnsetDrives() {
        for (const char* name :
             {"VELLOQUIN_DEVICE_ROOT", "VELLOQUIN_MOUNTS", "VELLOQUIN_SYS_BLOCK"})
            unsetenv(name);
    }

    void OpenDownloadedProject() {
        DownloadProject(server.Url("/"));
        ASSERT_TRUE(fs::exists(dir.File("save/p0.html")));
    }

    static CVQExportWizard* Wizard(QWidget* modal) {
        auto* wizard = qobject_cast<CVQExportWizard*>(modal);
        EXPECT_TRUE(wizard) << modal->metaObject()->className();
        return wizard;
    }

    // Next, and the checks it starts (a drive, the app) answered.
    static void NextAndWait(CVQExportWizard* wizard) {
        wizard->Next();
        ASSERT_TRUE(WaitUntil([&] { return !wizard->Busy(); }));
    }

    // Walks the wizard to the page after the kind page with the choice of that text.
    static void Choose(CVQExportWizard* wizard, const QString& choice) {
        NextAndWait(wizard);
        ASSERT_EQ(wizard->Page(), VQPage::kKind);
        Button(wizard, choice)->click();
        NextAndWait(wizard);
    }

    // Next until the finish page, then Finish.
    static void Finish(CVQExportWizard* wizard) {
        while (wizard->Page() != VQPage::kFinish && wizard->NextButton()->isEnabled())
            NextAndWait(wizard);
        ASSERT_EQ(wizard->Page(), VQPage::kFinish);
        wizard->FinishButton()->click();
    }

    // The files below folder, relative to it.
    static QStringList FilesBelow(const std::string& folder) {
        QStringList files;
        const QString root = QString::fromStdString(folder);
        QDirIterator it(root, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext())
            files << QDir(root).relativeFilePath(it.next());
        files.sort();
        return files;
    }

    const CVQPrjSettings& Stored() { return *Frame().Host().Doc()->Settings(); }

    CVQTestHttpServer server;
};

TEST_F(ExportWizardWindowTest, AFolderCopyHoldsTheProjectAndItsFilesAndIsKept) {
    OpenDownloadedProject();
    const std::string target = dir.File("copy"); // does not exist yet
    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        Choose(wizard,
               "Copy files to a different Directory or Drive (CD, ZIP disk, USB drive, etc)");
        ASSERT_EQ(wizard->Page(), VQPage::kFolder);
        auto* folder = wizard->findChild<QLineEdit*>("exportFolder");
        folder->clear();
        EXPECT_FALSE(wizard->NextButton()->isEnabled()); // no folder: no going on
        folder->setText(QString::fromStdString(target));
        Finish(wizard);
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    ASSERT_TRUE(WaitUntil([&] { return !Frame().statusBar()->currentMessage().isEmpty(); }));

    EXPECT_TRUE(fs::exists(target + "/site.vqp"));
    EXPECT_TRUE(fs::exists(target + "/site.log"));
    for (int i = 0; i < kPages; ++i) {
        const std::string name = "/save/p" + std::to_string(i) + ".html";
        EXPECT_EQ(vq::test::ReadFile(target + name), vq::test::ReadFile(dir.File(name.substr(1))));
    }
    EXPECT_EQ(Stored().copyPrTo, 3);
    EXPECT_EQ(Stored().copyPrDirName, target);
    EXPECT_TRUE(Stored().copyPrZipPassword.empty());
    // Kept in the project file: the copied one was written after the settings were saved.
    EXPECT_FALSE(Frame().Host().Doc()->IsModified());
    EXPECT_NE(vq::test::ReadFile(target + "/site.vqp").find(target), std::string::npos);
}

TEST_F(ExportWizardWindowTest, TheDeviceCopyGoesIntoTheDeviceFolderContentsFileAndAll) {
    OpenDownloadedProject();
    const std::string device = dir.File("device");
    fs::create_directories(device);
    setenv("VELLOQUIN_DEVICE_ROOT", device.c_str(), 1);
    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        Choose(wizard, "Copy files to Windows Mobile device");
        ASSERT_EQ(wizard->Page(), VQPage::kDevice);
        EXPECT_EQ(wizard->findChild<QLineEdit*>("mountFolder")->text().toStdString(), device);
        EXPECT_EQ(wizard->findChild<QLineEdit*>("copyToFolder")->text().toStdString(),
                  device + "/My Documents/Downloads");
        Button(wizard, "Copy SELECTED file types")->click();
        EXPECT_TRUE(Button(wizard, "HTML")->isEnabled());
        EXPECT_FALSE(Button(wizard, "Video")->isEnabled()); // nothing stored of that group
        Button(wizard, "HTML")->setChecked(true);
        NextAndWait(wizard);
        ASSERT_EQ(wizard->Page(), VQPage::kAdvanced);
        Finish(wizard);
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());

    const std::string downloads = device + "/My Documents/Downloads";
    EXPECT_TRUE(fs::exists(downloads + "/site.vqx"));
    const QStringList copied = FilesBelow(downloads + "/site");
    EXPECT_EQ(copied.size(), kPages + 1) << copied.join(' ').toStdString();
    EXPECT_EQ(Stored().copyPrTo, 1);
    EXPECT_EQ(Stored().fileTypeMask, 1);
    EXPECT_TRUE(Stored().storageName.empty());
}

TEST_F(ExportWizardWindowTest, CopyToIPhoneUploadsEveryFileToTheApp) {
    OpenDownloadedProject();
    CVQHandheldAppServer phone;
    ASSERT_TRUE(phone.Start());
    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        ASSERT_EQ(wizard->Page(), VQPage::kApp);
        wizard->findChild<QLineEdit*>("appAddress")->setText(QString::fromStdString(phone.Url("")));
        Finish(wizard);
    });
    Commands().Trigger(VQCommand::kCopyToPhone);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(phone.Faults().empty());
    EXPECT_EQ(phone.Files().size(), static_cast<std::size_t>(kPages + 1));
    EXPECT_EQ(Stored().copyPrTo, 10);
    EXPECT_EQ(Stored().appAddress, phone.Url(""));

    // An app that does not take uploads keeps the wizard on its page with the Part's message.
    phone.SetUploadsValue("no");
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        QTimer::singleShot(0, wizard, [wizard] {
            NextAndWait(wizard);
            EXPECT_EQ(wizard->Page(), VQPage::kApp);
            wizard->reject();
        });
    });
    answerer.Answer(QMessageBox::Ok);
    const std::size_t before = phone.Requests().size();
    Commands().Trigger(VQCommand::kCopyToPhone);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(answerer.Texts().join('\n').contains("doesn't support Velloquin project uploads"));
    EXPECT_EQ(phone.Requests().size(), before + 1); // the status page only
}

TEST_F(ExportWizardWindowTest, CancelLeavesNoContentsFileAndTheNextExportCompletesTheCopy) {
    OpenDownloadedProject();
    const std::string device = dir.File("device");
    fs::create_directories(device);
    setenv("VELLOQUIN_DEVICE_ROOT", device.c_str(), 1);
    // Shrunk pages pause between each other below full speed, which gives Cancel its moment.
    Frame().Host().Doc()->Run().speedLevel = 9;
    const auto shrinking = [&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        Choose(wizard, "Copy files to Windows Mobile device");
        NextAndWait(wizard);
        ASSERT_EQ(wizard->Page(), VQPage::kAdvanced);
        Button(wizard, "Reduce all pages size")->setChecked(true);
        Finish(wizard);
    };
    CVQModalAnswerer answerer;
    answerer.Handle(shrinking);
    bool cancelled = false;
    answerer.Handle([&](QWidget* modal) {
        auto* progress = qobject_cast<QProgressDialog*>(modal);
        ASSERT_TRUE(progress);
        Button(progress, "Cancel")->click();
        cancelled = true;
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(cancelled);
    EXPECT_EQ(Frame().statusBar()->currentMessage(), "The export was cancelled.");
    const std::string downloads = device + "/My Documents/Downloads";
    EXPECT_FALSE(fs::exists(downloads + "/site.vqx")); // a viewer lists nothing half-copied
    EXPECT_LT(FilesBelow(downloads + "/site").size(), static_cast<qsizetype>(kPages + 1));

    Frame().Host().Doc()->Run().speedLevel = 10;
    answerer.Handle(shrinking);
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(fs::exists(downloads + "/site.vqx"));
    const QStringList copied = FilesBelow(downloads + "/site");
    ASSERT_EQ(copied.size(), kPages + 1);
    const QStringList first = copied.filter("p0.html");
    ASSERT_EQ(first.size(), 1);
    const std::string page = vq::test::ReadFile(downloads + "/site/" + first[0].toStdString());
    EXPECT_NE(page.find("width=\"150\""), std::string::npos) << page; // 300 halved
    EXPECT_EQ(Stored().scaleLevel, 2);
    EXPECT_EQ(Stored().prevScaleLevel, 2);
}

TEST_F(ExportWizardWindowTest, TheAutoSyncDialogStoresItsSettingsThroughTheProjectSettings) {
    OpenDownloadedProject();
    CVQModalAnswerer answerer;
    QPointer<QDialog> settingsDialog;
    answerer.Handle([&](QWidget* modal) {
        settingsDialog = qobject_cast<CVQPrjSettingsDlg*>(modal);
        ASSERT_TRUE(settingsDialog);
        auto* button = settingsDialog->findChild<QPushButton*>("autoSyncSettings");
        ASSERT_TRUE(button);
        QTimer::singleShot(0, button, &QPushButton::click);
    });
    answerer.Handle([&](QWidget* modal) {
        auto* dialog = qobject_cast<CVQAutoSyncDlg*>(modal);
        ASSERT_TRUE(dialog);
        Button(dialog, "Storage Card Reader (for Pocket PC)")->click();
        Button(dialog, "Copy SELECTED file types")->click();
        for (const char* box : {"HTML", "Image", "Audio", "Video", "Doc."})
            Button(dialog, box)->setChecked(false);
        Button(dialog, "Other")->setChecked(true);
        Button(dialog, "Reduce all pages size")->setChecked(true);
        dialog->findChild<QComboBox*>()->setCurrentText("3");
        Button(dialog, "Resize image files")->setChecked(true);
        dialog->accept();
    });
    // Back in the project settings, whose OK stores what the dialog handed back.
    answerer.Handle([&](QWidget* modal) {
        EXPECT_EQ(modal, settingsDialog.data());
        static_cast<QDialog*>(modal)->accept();
    });
    Commands().Trigger(VQCommand::kSettings);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(Stored().copyPrTo, 2);
    // Bit 4 belongs to no group: the project settings keep it as it was stored (511 here).
    EXPECT_EQ(Stored().fileTypeMask & ~4, 32 + 64 + 256);
    EXPECT_EQ(Stored().scaleLevel, 3);
    EXPECT_EQ(Stored().scaleImages, 1);
}

// The "AutoSync Settings" dialog shows the device's and the card's folders as this system writes
// them, and a card drive chosen with "..." replaces the card's folder kept before.
TEST_F(ExportWizardWindowTest, TheAutoSyncDialogShowsTheFoldersAsWritten) {
    OpenDownloadedProject();
    const std::string device = dir.File("device");
    const std::string mounts = dir.File("drives");
    std::string table;
    for (const auto& [disk, removable] : {std::pair{"sda", false}, {"sdb", true}, {"sdc", true}}) {
        fs::create_directories(mounts + "/" + disk);
        fs::create_directories(mounts + "/block/" + disk);
        vq::test::WriteFile(mounts + "/block/" + disk + "/removable", removable ? "1\n" : "0\n");
        table += "/dev/" + std::string(disk) + "1 " + mounts + "/" + disk + " vfat rw 0 0\n";
    }
    vq::test::WriteFile(mounts + "/mounts", table);
    setenv("VELLOQUIN_MOUNTS", (mounts + "/mounts").c_str(), 1);
    setenv("VELLOQUIN_SYS_BLOCK", (mounts + "/block").c_str(), 1);

    CVQPrjSettings settings = Stored();
    settings.copyPrTo = 1;
    settings.copyPrDirName = dir.File("old card/My Documents");
    CVQAutoSyncDlg dialog(settings, device, &Frame());
    dialog.show();
    QLineEdit* folder = nullptr;
    for (QLineEdit* edit : dialog.findChildren<QLineEdit*>())
        folder = edit->isReadOnly() ? edit : folder;
    ASSERT_TRUE(folder);
    EXPECT_EQ(folder->text().toStdString(), device + "/My Documents/Downloads");
    Button(&dialog, "Storage Card Reader (for Pocket PC)")->click();
    EXPECT_EQ(folder->text().toStdString(), dir.File("old card/My Documents"));

    CVQModalAnswerer answerer;
    answerer.Handle([](QWidget* modal) {
        auto* list = qobject_cast<QInputDialog*>(modal);
        ASSERT_TRUE(list);
        list->findChild<QComboBox*>()->setCurrentText("Removable Disk (D:)");
        list->accept();
    });
    Button(&dialog, "...")->click();
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(folder->text().toStdString(), mounts + "/sdb/My Documents");
    dialog.accept();
    EXPECT_EQ(dialog.Settings().readerDrive, 'D');
    EXPECT_EQ(dialog.Settings().copyPrDirName, mounts + "/sdb/My Documents");
}

// A slow app is asked while the wizard stays usable: it says that it is checking, its Help opens
// in front of it, its timers run; a dead app is left by Cancel at once, with no message.
TEST_F(ExportWizardWindowTest, TheAppIsCheckedWhileTheWizardStaysResponsive) {
    OpenDownloadedProject();
    CVQHandheldAppServer phone;
    ASSERT_TRUE(phone.Start());
    phone.SetDelayMs(1500);
    CVQModalAnswerer answerer;
    bool helpShown = false;
    int ticks = 0;
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        ASSERT_EQ(wizard->Page(), VQPage::kApp);
        wizard->findChild<QLineEdit*>("appAddress")->setText(QString::fromStdString(phone.Url("")));
        wizard->Next();
        // Next came back before the app answered.
        ASSERT_TRUE(wizard->Busy());
        EXPECT_EQ(wizard->Page(), VQPage::kApp);
        EXPECT_FALSE(wizard->NextButton()->isEnabled());
        EXPECT_FALSE(wizard->BackButton()->isEnabled());
        EXPECT_TRUE(Button(wizard, "Cancel")->isEnabled());
        bool checkingShown = false;
        for (QLabel* label : wizard->findChildren<QLabel*>())
            checkingShown |= label->isVisible() && label->text() == "Checking Lumora on your "
                                                                    "iPhone/iPod/iPad...";
        EXPECT_TRUE(checkingShown);
        Button(wizard, "Help")->click();
        auto* help = wizard->findChild<CVQHelpWindow*>();
        helpShown = help && help->isVisible() && help->parentWidget() == wizard;
        QTimer timer;
        QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
        timer.start(20);
        ASSERT_TRUE(WaitUntil([&] { return wizard->Page() == VQPage::kFinish; }));
        EXPECT_TRUE(wizard->FinishButton()->isEnabled());
        if (help)
            help->close();
        wizard->reject();
    });
    Commands().Trigger(VQCommand::kCopyToPhone);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(helpShown);
    EXPECT_GT(ticks, 10); // the window's event loop ran all along the wait

    phone.SetDelayMs(600000); // an app that never answers
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        wizard->Next();
        ASSERT_TRUE(wizard->Busy());
        Button(wizard, "Cancel")->click();
    });
    Commands().Trigger(VQCommand::kCopyToPhone);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(answerer.Texts().size(), 2);         // the two wizards, no message after them
    EXPECT_EQ(Stored().appAddress, std::string()); // nothing stored by a cancelled wizard
}

// Two cards mounted as E: and G: (in mount order, among fixed drives): the wizard offers G:, the
// removable drive with the highest letter, and the copy lands on that card; an export with no
// drive chosen yet (AutoSync, the terminal) takes the same one.
TEST_F(ExportWizardWindowTest, WithCardsInEAndGTheWizardAndTheJobPickG) {
    OpenDownloadedProject();
    const std::string mounts = dir.File("drives");
    std::string table;
    const std::pair<const char*, bool> disks[] = {
        {"sda", false}, {"sdb", false}, {"sdc", true}, {"sdd", false}, {"sde", true}};
    for (const auto& [disk, removable] : disks) {
        const std::string point = mounts + "/" + disk;
        fs::create_directories(point);
        fs::create_directories(mounts + "/block/" + disk);
        vq::test::WriteFile(mounts + "/block/" + disk + "/removable", removable ? "1\n" : "0\n");
        table += "/dev/" + std::string(disk) + "1 " + point + " ext4 rw 0 0\n";
        if (std::string(disk) == "sdc")
            table += "proc /proc proc rw 0 0\n"; // not a drive: no letter
    }
    vq::test::WriteFile(mounts + "/mounts", table);
    setenv("VELLOQUIN_MOUNTS", (mounts + "/mounts").c_str(), 1);
    setenv("VELLOQUIN_SYS_BLOCK", (mounts + "/block").c_str(), 1);
    EXPECT_EQ(vq::CardFolder(0), mounts + "/sde/My Documents");

    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        Choose(wizard, "Copy files to Card Reader (for mobile device)");
        ASSERT_EQ(wizard->Page(), VQPage::kDevice);
        EXPECT_EQ(wizard->findChild<QLineEdit*>("copyToFolder")->text().toStdString(),
                  mounts + "/sde/My Documents");
        Finish(wizard);
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(Stored().readerDrive, 'G');
    EXPECT_TRUE(fs::exists(mounts + "/sde/My Documents/site.vqx"));
    EXPECT_FALSE(fs::exists(mounts + "/sdc/My Documents"));
}

// Every text the wizard shows a user, on every page and in its messages.
QStringList ShownTexts(QWidget* wizard) {
    QStringList texts;
    for (QLabel* label : wizard->findChildren<QLabel*>())
        texts << label->text();
    for (QAbstractButton* button : wizard->findChildren<QAbstractButton*>())
        texts << button->text();
    return texts;
}

// A new user on a machine with no device or card known: the wizard offers the folder copy. The
// device page then asks for the device's mounted folder instead of another system's sync
// software; typed in, it shows the folder the copy goes into and the room on that volume, and
// the status bar names that folder after the copy. The next export finds it again.
TEST_F(ExportWizardWindowTest, TheDevicesMountedFolderIsAskedForShownAsWrittenAndKept) {
    OpenDownloadedProject();
    ASSERT_EQ(Stored().copyPrTo, 1); // a new project's kind: the device
    const std::string device = dir.File("phone");
    fs::create_directories(device);
    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        QTimer::singleShot(0, wizard, [&, wizard] {
            NextAndWait(wizard);
            EXPECT_TRUE(Button(wizard, "Copy files to a different Directory or Drive (CD, ZIP "
                                       "disk, USB drive, etc)")
                            ->isChecked());
            Button(wizard, "Copy files to Windows Mobile device")->click();
            NextAndWait(wizard); // "Please connect ..." answered OK
            ASSERT_EQ(wizard->Page(), VQPage::kDevice);
            auto* mount = wizard->findChild<QLineEdit*>("mountFolder");
            auto* hint = wizard->findChild<QLabel*>("mountHint");
            EXPECT_TRUE(mount->text().isEmpty());
            EXPECT_EQ(mount->accessibleName(), "Device folder");
            EXPECT_TRUE(hint->isVisibleTo(wizard));
            EXPECT_TRUE(hint->text().contains("mounts it as a folder"))
                << hint->text().toStdString();
            EXPECT_FALSE(wizard->NextButton()->isEnabled());
            EXPECT_FALSE(ShownTexts(wizard).join('\n').contains("ActiveSync"));
            EXPECT_TRUE(Button(wizard, "Browse...")->focusPolicy() & Qt::TabFocus);

            mount->setFocus();
            QTest::keyClicks(mount, QString::fromStdString(device));
            EXPECT_FALSE(hint->isVisibleTo(wizard));
            EXPECT_EQ(wizard->findChild<QLineEdit*>("copyToFolder")->text().toStdString(),
                      device + "/My Documents/Downloads");
            QString free;
            for (QLabel* label : wizard->findChildren<QLabel*>())
                if (label->text().endsWith(" MB") && label->isVisibleTo(wizard))
                    free = free.isEmpty() ? label->text() : free;
            EXPECT_NE(free, "0.00 MB");
            // Back and on again: the folder typed is still there.
            wizard->BackButton()->click();
            NextAndWait(wizard);
            ASSERT_EQ(wizard->Page(), VQPage::kDevice);
            EXPECT_EQ(mount->text().toStdString(), device);
            Finish(wizard);
        });
    });
    answerer.Answer(QMessageBox::Ok);
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(answerer.Texts().value(1).toStdString(),
              "Please connect Windows Mobile device to your desktop and turn the power on.");

    const std::string downloads = device + "/My Documents/Downloads";
    EXPECT_TRUE(fs::exists(downloads + "/site.vqx"));
    EXPECT_EQ(FilesBelow(downloads + "/site").size(), kPages + 1);
    EXPECT_EQ(Frame().statusBar()->currentMessage().toStdString(),
              "The project was exported to '" + downloads + "'.");
    EXPECT_EQ(app->Options().deviceRoot, device);

    // The next export offers the device with its folder, and nothing to connect.
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        NextAndWait(wizard);
        EXPECT_TRUE(Button(wizard, "Copy files to Windows Mobile device")->isChecked());
        NextAndWait(wizard);
        ASSERT_EQ(wizard->Page(), VQPage::kDevice);
        EXPECT_EQ(wizard->findChild<QLineEdit*>("mountFolder")->text().toStdString(), device);
        wizard->reject();
    });
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_EQ(answerer.Texts().size(), 3);
}

// A card's folder that cannot be used is told on the device page with its path and the
// system's reason; one that fails during the copy is told in the message and the status bar.
TEST_F(ExportWizardWindowTest, ACardFolderThatFailsIsToldWithItsPathAndTheSystemsReason) {
    OpenDownloadedProject();
    const std::string card = dir.File("card");
    fs::create_directories(card);
    vq::test::WriteFile(card + "/My Documents", "a file where the folder goes");
    const std::string missing = dir.File("no-card");
    CVQModalAnswerer answerer;
    answerer.Handle([&](QWidget* modal) {
        CVQExportWizard* wizard = Wizard(modal);
        QTimer::singleShot(0, wizard, [&, wizard] {
            Choose(wizard, "Copy files to Card Reader (for mobile device)");
            ASSERT_EQ(wizard->Page(), VQPage::kDevice);
            auto* mount = wizard->findChild<QLineEdit*>("mountFolder");
            auto* hint = wizard->findChild<QLabel*>("mountHint");
            EXPECT_EQ(mount->accessibleName(), "Card folder");
            mount->setText(QString::fromStdString(missing));
            EXPECT_TRUE(hint->isVisibleTo(wizard));
            EXPECT_EQ(hint->text().toStdString(),
                      "The folder '" + missing + "' cannot be used: No such file or directory");
            EXPECT_FALSE(wizard->NextButton()->isEnabled());
            mount->setText(QString::fromStdString(card));
            EXPECT_TRUE(wizard->NextButton()->isEnabled());
            Finish(wizard);
        });
    });
    answerer.Answer(QMessageBox::Ok); // no card known: "Please connect ..."
    // The copy's failure, over the progress window that may come first.
    std::function<void(QWidget*)> failure = [&](QWidget* modal) {
        if (auto* box = qobject_cast<QMessageBox*>(modal))
            box->button(QMessageBox::Ok)->click();
        else
            answerer.Handle(failure);
    };
    answerer.Handle(failure);
    Commands().Trigger(VQCommand::kExport);
    ASSERT_TRUE(answerer.AllAnswered());
    const std::string why = "Failed to create directory on Card Reader.\n\nThe folder '" + card +
                            "/My Documents' could not be created: ";
    ASSERT_GE(answerer.Texts().size(), 3);
    const std::string told = answerer.Texts().back().toStdString();
    EXPECT_EQ(told.substr(0, why.size()), why);
    EXPECT_GT(told.size(), why.size()); // and the reason
    const QString status = Frame().statusBar()->currentMessage();
    EXPECT_TRUE(status.startsWith("The export did not complete: Failed to create directory on "
                                  "Card Reader. The folder '" +
                                  QString::fromStdString(card) + "/My Documents'"))
        << status.toStdString();
    EXPECT_EQ(Stored().copyPrDirName, card + "/My Documents");
    EXPECT_EQ(vq::test::ReadFile(card + "/My Documents"), "a file where the folder goes");
}

// The kind the wizard offers first: the stored one when it can work on this machine, else the
// folder copy.
TEST_F(ExportWizardWindowTest, ThePreselectedKindIsOneThatCanWorkHere) {
    OpenDownloadedProject();
    const std::string device = dir.File("device");
    fs::create_directories(device);
    const std::string card = dir.File("card");
    fs::create_directories(card);
    const QString folderCopy =
        "Copy files to a different Directory or Drive (CD, ZIP disk, USB drive, etc)";
    struct Case {
        int kind;
        const char* deviceRoot; // $VELLOQUIN_DEVICE_ROOT
        std::string cardFolder; // the card's stored folder
        QString offered;
    };
    const Case cases[] = {
        {1, nullptr, "", folderCopy},
        {1, "missing", "", folderCopy},
        {1, "device", "", "Copy files to Windows Mobile device"},
        {2, nullptr, "", folderCopy},
        {2, nullptr, dir.File("gone/My Documents"), folderCopy},
        {2, nullptr, card + "/My Documents", "Copy files to Card Reader (for mobile device)"},
        {4, nullptr, "", "Put files into"},
        {10, nullptr, "", "Copy files to iPhone / iPod touch/ iPad"},
    };
    // No removable drive anywhere, whatever this machine has.
    vq::test::WriteFile(dir.File("mounts"), "");
    setenv("VELLOQUIN_MOUNTS", dir.File("mounts").c_str(), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.kind) + " " + (c.deviceRoot ? c.deviceRoot : "-") + " " +
                     c.cardFolder);
        if (c.deviceRoot)
            setenv("VELLOQUIN_DEVICE_ROOT", dir.File(c.deviceRoot).c_str(), 1);
        else
            unsetenv("VELLOQUIN_DEVICE_ROOT");
        CVQPrjSettings settings = Stored();
        settings.copyPrTo = c.kind;
        settings.copyPrDirName = c.cardFolder;
        CVQExportWizard wizard(*Frame().Host().Doc(), settings, CVQExportWizard::VQMode::kExport,
                               &Frame());
        EXPECT_TRUE(Button(&wizard, c.offered)->isChecked());
        wizard.reject();
    }
}

// The choice a stored kind selects and the kind a choice stores.
TEST(ExportWizardKinds, StoredKindsSelectTheirChoices) {
    using C = CVQExportWizard::VQChoice;
    const std::pair<int, C> cases[] = {{1, C::kDevice},  {2, C::kCard},    {3, C::kFolder},
                                       {4, C::kArchive}, {5, C::kArchive}, {6, C::kArchive},
                                       {7, C::kFolder},  {8, C::kArchive}, {9, C::kFolder},
                                       {10, C::kApp},    {42, C::kFolder}};
    for (const auto& [kind, choice] : cases)
        EXPECT_EQ(CVQExportWizard::ChoiceOf(kind), choice) << kind;
    EXPECT_EQ(CVQExportWizard::KindOf(CVQExportWizard::ChoiceOf(5)), 4);
    EXPECT_EQ(CVQExportWizard::KindOf(C::kFolder), 3);
}

} // namespace
