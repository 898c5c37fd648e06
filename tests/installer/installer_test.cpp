// The device installer's dialogs driven as a user answers them, with a fake application manager
// that records its arguments; and the stand-in manager installing the viewer into a device folder.
#include "installer/device_installer.h"
#include "installer/select_device_dlg.h"
#include "platform/registry.h"
#include "tests/support/child_process.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_printers.h"
#include "tests/support/temp_dir.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// A file that does not open gives an empty string.
std::string ReadText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Each test gets a fresh temporary folder holding an install folder with blanks in its name, a
// machine configuration file and an executable fake manager. m_answerer answers the modal dialogs
// in the order they appear.
class Installer : public ::testing::Test {
protected:
    // The script writes to a .tmp file and then renames it to .args, so ManagerArguments, which
    // waits only for the file to exist, never reads half-written arguments.
    Installer() {
        fs::create_directories(m_folder);
        // The fake manager writes its argument count and arguments, one a line.
        std::ofstream(m_manager)
            << "#!/bin/sh\n"
               "{ echo \"$#\"; for a in \"$@\"; do echo \"$a\"; done; } > \"$0.tmp\"\n"
               "mv \"$0.tmp\" \"$0.args\"\n";
        // Without execute permission the installer cannot launch the script, which is what the
        // "not executable" case relies on.
        fs::permissions(m_manager, fs::perms::owner_all);
    }

    // Stores path as the default value under the manager key. Flush writes it to m_machine, which
    // the installer reads through its own registry object.
    void RegisterManager(const std::string& path) {
        CVQRegistry machine(m_machine);
        machine.WriteString(CVQDeviceInstaller::kManagerKey, CVQRegistry::kDefaultValue, path);
        machine.Flush();
    }

    // Chooses a device in the first dialog and presses OK.
    void ChooseDevice(bool smartphone) {
        // ASSERT_NE inside the lambda returns only from the handler. The first dialog must start
        // with the PocketPc button checked, and the smartphone button is clicked only when asked.
        m_answerer.Handle([smartphone](QWidget* modal) {
            auto* dialog = qobject_cast<CVQSelectDeviceDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            EXPECT_TRUE(dialog->PocketPcButton()->isChecked());
            if (smartphone)
                QTest::mouseClick(dialog->SmartphoneButton(), Qt::LeftButton);
            dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Ok)->click();
        });
    }

    // A new installer each time, reading the same folder and machine file.
    int Run() { return CVQDeviceInstaller(m_folder, m_machine).Run(); }

    // The manager's arguments, once it has written them; empty when it never ran.
    std::string ManagerArguments(int waitMs = 5000) {
        // The manager runs as a separate process and may write after Run returns, so this polls
        // every 20 ms; with the default of 5000 ms that is up to 250 waits.
        const std::string file = m_manager + ".args";
        for (int waited = 0; waited < waitMs && !fs::exists(file); waited += 20)
            QTest::qWait(20);
        return fs::exists(file) ? ReadText(file) : std::string();
    }

    // Declared first so that it is constructed before the members below that take paths from it.
    CVQTempDir m_dir;
    std::string m_folder = m_dir.File("Program Files/Velloquin Setup");
    std::string m_machine = m_dir.File("etc/Kestrova/Velloquin.conf");
    std::string m_manager = m_dir.File("fake manager");
    CVQModalAnswerer m_answerer;
};

// The first line "1" shows that the path with blanks reached the manager as a single argument.
TEST_F(Installer, SmartphoneStartsTheManagerWithItsDescriptionInAFolderWithBlanks) {
    RegisterManager(m_manager);
    ChooseDevice(true);
    m_answerer.Answer(QMessageBox::Ok);
    EXPECT_EQ(Run(), CVQDeviceInstaller::kExitDone);
    EXPECT_EQ(m_answerer.Titles(), (QStringList{"Select Mobile Device", "Installation"}));
    EXPECT_EQ(m_answerer.Texts()[1],
              "The application will be installed on your Windows Mobile device.\n\nPlease make "
              "sure that the device is connected\nto your desktop and is turned on.");
    EXPECT_EQ(m_answerer.Icons()[1], QMessageBox::Information);
    EXPECT_EQ(ManagerArguments(), "1\n" + m_folder + "/smartphone_install.ini\n");
}

TEST_F(Installer, PocketPcIsTheDefaultChoice) {
    RegisterManager(m_manager);
    ChooseDevice(false);
    m_answerer.Answer(QMessageBox::Ok);
    EXPECT_EQ(Run(), CVQDeviceInstaller::kExitDone);
    EXPECT_EQ(ManagerArguments(), "1\n" + m_folder + "/pocketpc_install.ini\n");
}

// Each case removes the machine file, so a value registered by an earlier case cannot leak into
// it. The device dialog is accepted as it stands, and the two OK answers cover the confirmation
// and the error box. That makes three texts: the dialog, the confirmation and the error.
TEST_F(Installer, MissingOrBrokenManagerIsReportedWithExitCodeOne) {
    struct Case {
        const char* what;
        bool registered;
        std::string path;
        const char* message;
    };
    const std::string notExecutable = m_dir.File("plain.txt");
    std::ofstream(notExecutable) << "not a program";
    const Case cases[] = {
        {"no manager", false, "",
         "Unable to find Application Manager for Windows Mobile device Applications"},
        {"empty value", true, "",
         "Unable to find Application Manager for Windows Mobile device Applications"},
        {"missing program", true, m_dir.File("gone"),
         "Unable to Launch Application Manager for Windows Mobile device Applications"},
        {"not executable", true, notExecutable,
         "Unable to Launch Application Manager for Windows Mobile device Applications"},
    };
    for (const Case& c : cases) {
        fs::remove(m_machine);
        if (c.registered)
            RegisterManager(c.path);
        CVQModalAnswerer answerer;
        answerer.Handle([](QWidget* modal) { QMetaObject::invokeMethod(modal, "accept"); });
        answerer.Answer(QMessageBox::Ok);
        answerer.Answer(QMessageBox::Ok);
        EXPECT_EQ(CVQDeviceInstaller(m_folder, m_machine).Run(), CVQDeviceInstaller::kExitFailed)
            << c.what;
        // ASSERT stops the case before indexing [2] when fewer texts were recorded.
        ASSERT_EQ(answerer.Texts().size(), 3) << c.what;
        EXPECT_EQ(answerer.Titles()[2], "Installation Error") << c.what;
        EXPECT_EQ(answerer.Texts()[2], c.message) << c.what;
        EXPECT_EQ(answerer.Icons()[2], QMessageBox::Critical) << c.what;
    }
}

// Two runs share one answerer. A rejected first dialog still exits as done, while a cancelled
// confirmation exits as failed. The short 300 ms wait is there because the manager must never run.
TEST_F(Installer, CancelEndsWithoutStartingTheManager) {
    RegisterManager(m_manager);
    m_answerer.Handle([](QWidget* modal) { QMetaObject::invokeMethod(modal, "reject"); });
    EXPECT_EQ(Run(), CVQDeviceInstaller::kExitDone); // a cancel in the first dialog
    ChooseDevice(true);
    m_answerer.Answer(QMessageBox::Cancel);
    EXPECT_EQ(Run(), CVQDeviceInstaller::kExitFailed); // a cancel of the confirmation
    EXPECT_TRUE(m_answerer.AllAnswered());
    EXPECT_EQ(ManagerArguments(300), "");
}

// Runs the built manager program on a description file. The device root and XDG_CONFIG_HOME point
// into the temporary folder, so both the installed files and the viewer's configuration land
// there.
TEST(AppManagerStandIn, InstallsTheViewerAndSetsTheDeviceKind) {
    const CVQTempDir dir;
    const std::string device = dir.File("device");
    fs::create_directories(device);
    const std::string programs = VQ_PROGRAM_DIR;
    const std::string descriptions = std::string(VQ_BUILD_DATA_DIR) + "/installer";
    CVQChildProcess manager(programs + "/velloquin-app-manager",
                            {descriptions + "/smartphone_install.ini"}, dir.Path());
    manager.SetEnv("VELLOQUIN_DEVICE_ROOT", device);
    manager.SetEnv("XDG_CONFIG_HOME", dir.File("config"));
    // On failure, the child's stderr is printed.
    ASSERT_EQ(manager.Run(), 0) << manager.Stderr();
    const std::string installed = device + "/Program Files/VelloquinViewer/";
    EXPECT_TRUE(fs::is_regular_file(installed + "velloquin-viewer"));
    EXPECT_NE(ReadText(installed + "install.log").find("Velloquin Viewer for Smartphone"),
              std::string::npos);
    const CVQRegistry viewerRegistry(dir.File("config/Kestrova/VelloquinViewer.conf"));
    EXPECT_EQ(viewerRegistry.ReadString("Options", "PlatformType", ""), "Smartphone");

    // A device root that does not exist must end with exit code 1 and a message saying that no
    // device is connected.
    CVQChildProcess unplugged(programs + "/velloquin-app-manager",
                              {descriptions + "/pocketpc_install.ini"}, dir.Path());
    unplugged.SetEnv("VELLOQUIN_DEVICE_ROOT", dir.File("no device"));
    EXPECT_EQ(unplugged.Run(), 1);
    EXPECT_NE(unplugged.Stderr().find("no device is connected"), std::string::npos);
}

} // namespace
