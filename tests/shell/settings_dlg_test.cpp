// The project settings dialog, the URL filter dialog, the new-project wizard and templates,
// driven as a user drives them: fields typed, buttons clicked, the record and the files checked.
#include "core/project/doc.h"
#include "core/project/project_template.h"
#include "core/project/setting_ranges.h"
#include "desktop/shell/app.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/settings/file_ext_page.h"
#include "desktop/shell/settings/privacy_page.h"
#include "desktop/shell/settings/project_settings_dlg.h"
#include "desktop/shell/settings/project_wizard.h"
#include "desktop/shell/settings/settings_commands.h"
#include "desktop/shell/settings/template_files.h"
#include "desktop/shell/settings/url_filter_dlg.h"
#include "desktop/shell/settings/url_filter_list.h"
#include "platform/registry.h"
#include "tests/shell/fake_browser_control.h"
#include "tests/support/http_test_server.h"
#include "tests/support/modal_answerer.h"
#include "tests/support/qt_wait.h"
#include "tests/support/temp_dir.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QTreeWidget>
#include <functional>
#include <gtest/gtest.h>
#include <thread>

namespace {

using Page = CVQPrjSettingsDlg::VQPage;

// Reads the whole file at path, or gives an empty array when it cannot be opened, so a missing
// file compares unequal to any saved content.
QByteArray FileBytes(const std::string& path) {
    QFile file(QString::fromStdString(path));
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The lines a template writes for one key.
std::string KeyLines(const CVQPrjSettings& settings, std::string_view key) {
    // Only lines that start with the key followed by one space count. "VQ_MAX_L 5" matches the key
    // "VQ_MAX_L", while "VQ_MAX_LX 5" and a bare "VQ_MAX_L" do not. The matching lines are joined
    // with "\n" so two records can be compared key by key.
    const std::string text = CVQTempl::WriteText(settings);
    std::string lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        // The last line may have no newline, and it ends at the text's end.
        if (end == std::string::npos)
            end = text.size();
        const std::string_view line(text.data() + start, end - start);
        if (line.substr(0, key.size()) == key && line.size() > key.size() &&
            line[key.size()] == ' ')
            lines.append(line).append("\n");
        // Steps past the newline. After the last line, start goes beyond size() and the loop
        // stops.
        start = end + 1;
    }
    return lines;
}

// Looks a child up by its object name, which the dialogs set to the template key (such as
// "VQ_THREADS") or a plain name (such as "startDownload"). A missing field is recorded as a
// failure but still returns null, so callers that go on must assert first.
template <typename T> T* Field(QWidget& dialog, const char* name) {
    T* widget = dialog.findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(widget, nullptr) << name;
    return widget;
}

// A value for a field that differs from the one shown and lies in the setting's range.
void ChangeField(QWidget* widget, std::string_view key) {
    // The branches run from the most specific widget type to the generic one. A widget matching
    // none is taken as a container of per-bit check boxes, and at least one box is required.
    if (auto* box = qobject_cast<QCheckBox*>(widget)) {
        box->setChecked(!box->isChecked());
    } else if (auto* combo = qobject_cast<QComboBox*>(widget)) {
        // An editable combo holds typed addresses, so it gets a new address. A fixed combo moves
        // to the next item and wraps to index 0 after the last one.
        if (combo->isEditable())
            combo->setEditText(QStringLiteral("http://changed.example/"));
        else
            combo->setCurrentIndex((combo->currentIndex() + 1) % combo->count());
    } else if (auto* edit = qobject_cast<QLineEdit*>(widget)) {
        // The setting's range decides the new text. A field one character wide gets ";". A Decimal
        // range gets "7". Any other range gets its min, or its max when the min is already shown:
        // threads shown as "5" in a 1-100 range becomes "1". A field with no range gets "x"
        // appended, so "site" becomes "sitex".
        const CVQSettingRange* range = vq::SettingRange(key);
        if (edit->maxLength() == 1)
            edit->setText(QStringLiteral(";"));
        else if (range && range->kind == VQRangeKind::Decimal)
            edit->setText(QStringLiteral("7"));
        else if (range)
            edit->setText(QString::number(
                edit->text() == QString::number(range->min) ? range->max : range->min));
        else
            edit->setText(edit->text() + QStringLiteral("x"));
    } else if (auto* extensions = qobject_cast<CVQFileExtPage*>(widget)) {
        // Unticking every extension changes each entry's enabled flag, so the written lines of the
        // extension key differ from the defaults.
        extensions->CheckAll(false);
    } else if (auto* filters = qobject_cast<CVQUrlFilterList*>(widget)) {
        // One filter replaces the whole list, which makes the written filter lines differ from the
        // default list.
        filters->SetFilters({CVQUrl{0, 15, "ads.*", "", ""}});
    } else if (auto* single = qobject_cast<QRadioButton*>(widget)) {
        // The other choice of the pair.
        const bool wasChecked = single->isChecked();
        // The radio buttons of the parent are taken as one pair. When the given button was
        // checked, the other one is checked. When it was not, the given one is checked.
        for (QRadioButton* radio : single->parentWidget()->findChildren<QRadioButton*>())
            if ((radio == single) != wasChecked)
                radio->setChecked(true);
    } else {
        // A row of boxes, one per bit: the first one turned over.
        QCheckBox* first = widget->findChild<QCheckBox*>();
        // ASSERT only leaves this function, so the caller's loop goes on with the next key after a
        // failure here.
        ASSERT_NE(first, nullptr) << key;
        // Flipping one bit is enough to change the key's written value.
        first->setChecked(!first->isChecked());
    }
}

// Dialog tests without a main window. Each test gets its own temporary folder, program options and
// modal answerer, so the settings and messages of one test do not carry into another.
class SettingsDialogTest : public ::testing::Test {
protected:
    // Fresh project settings reset against the fixture's options, with the temporary folder as the
    // base path. The tests compare records against these.
    CVQPrjSettings Defaults() {
        CVQPrjSettings settings;
        settings.Reset(options, dir.Path());
        return settings;
    }

    CVQTempDir dir;
    CVQProgramOptions options;
    CVQModalAnswerer answerer;
};

// --- The dialog alone ---------------------------------------------------------------------

TEST_F(SettingsDialogTest, EveryTemplateKeyHasAFieldThatSetsIt) {
    // With singleUrl at 0 the record holds two start addresses, and that is the state the
    // start-URL field is changed from.
    CVQPrjSettings settings = Defaults();
    settings.singleUrl = 0;
    settings.startUrl = {"http://a.example/", "http://b.example/"};
    CVQPrjSettingsDlg dialog(settings, options);
    // The dialog must hold one named widget for every key the template writer knows, or the test
    // stops at that key.
    for (std::string_view key : CVQTempl::KeyNames()) {
        QWidget* field = dialog.findChild<QWidget*>(QString::fromUtf8(key.data(), key.size()));
        ASSERT_NE(field, nullptr) << key;
        ChangeField(field, key);
    }
    // Collect writes into a copy, so settings keeps the starting values to compare against.
    CVQPrjSettings stored = settings;
    // On refusal, the texts of any messages raised explain which field Collect rejected.
    ASSERT_TRUE(dialog.Collect(stored)) << answerer.Texts().join('\n').toStdString();
    for (std::string_view key : CVQTempl::KeyNames())
        EXPECT_NE(KeyLines(stored, key), KeyLines(settings, key)) << key;
}

// Each case types one out-of-range value into one field. Collect must refuse it, show exactly the
// given message and leave the record untouched.
TEST_F(SettingsDialogTest, ValuesOutOfRangeAreRefusedNamingTheFieldAndTheRange) {
    struct Case {
        const char* key;
        const char* value;
        const char* message;
    };
    // Messages give a field's caption and its range as min-max. Fields with no upper bound say "0
    // or more". An empty text is also refused for "Offsite Links".
    const Case cases[] = {
        {"VQ_THREADS", "0", "\"Files downloaded simultaneously\" must be 1-100."},
        {"VQ_THREADS", "101", "\"Files downloaded simultaneously\" must be 1-100."},
        {"VQ_TIMEOUT", "9", "\"Connection time-out (sec)\" must be 10-600."},
        {"VQ_TIMEOUT", "601", "\"Connection time-out (sec)\" must be 10-600."},
        {"VQ_RETRIES", "101", "\"Retries\" must be 0-100."},
        {"VQ_DOWNLDPAUSE", "3601", "\"Pause (sec)\" must be 0-3600."},
        {"VQ_MAX_FQ", "4294967296", "\"Max. Number of Files\" must be 0-4294967295."},
        {"VQ_MAX_TIME", "-1", "\"Max. Total Time\" must be 0-4294967295."},
        {"VQ_MAX_DS", "-1", "\"Max. Total Disk Space\" must be 0-1e301."},
        {"VQ_MAX_DS", "1e302", "\"Max. Total Disk Space\" must be 0-1e301."},
        {"VQ_MAX_MAXFS", "big", "\"Max. File Size\" must be 0 or more."},
        {"VQ_MAX_MINFS", "-0.5", "\"Min. File Size\" must be 0 or more."},
        {"VQ_TR_MAX_F", "100001", "\"Show only (files)\" must be 0-100000."},
        {"VQ_MAX_L", "32001", "\"Main Links\" must be 0-32000."},
        {"VQ_MAX_OL", "", "\"Offsite Links\" must be 0-32000."},
        {"VQ_SCALELEVEL", "6", "\"Reduce images (1 = off, 2-5)\" must be 1-5."},
        {"VQ_NODEEXPORTINFO", "1.5", "\"List columns (mask)\" must be 0-2147483647."},
    };
    const CVQPrjSettings settings = Defaults();
    // A new dialog for each case, so a bad value from the case before is never still in a field.
    for (const Case& c : cases) {
        CVQPrjSettingsDlg dialog(settings, options);
        // The dialog starts on the General page. The field being visible afterwards then shows
        // that the refusal switched to the field's own page.
        dialog.ShowPage(Page::kGeneral);
        QLineEdit* edit = Field<QLineEdit>(dialog, c.key);
        ASSERT_NE(edit, nullptr);
        edit->setText(QString::fromLatin1(c.value));
        // The message box raised by the refusal is answered with OK, and its text is recorded for
        // the checks below.
        answerer.Answer(QMessageBox::Ok);
        CVQPrjSettings stored = settings;
        EXPECT_FALSE(dialog.Collect(stored)) << c.key << " " << c.value;
        ASSERT_FALSE(answerer.Texts().isEmpty());
        EXPECT_EQ(answerer.Texts().back().toStdString(), c.message);
        // A refused Collect must leave the whole target record equal to its starting copy, not
        // only the field that failed.
        EXPECT_EQ(stored, settings) << "nothing out of range reaches the record";
        // The message shows the page of the field.
        EXPECT_TRUE(edit->isVisibleTo(&dialog)) << c.key;
    }
    // No protocol at all is refused too.
    CVQPrjSettingsDlg dialog(settings, options);
    // The protocol field is a container of check boxes. With every box unticked, no protocol is
    // left.
    for (QCheckBox* box : Field<QWidget>(dialog, "VQ_PROTOCOL")->findChildren<QCheckBox*>())
        box->setChecked(false);
    answerer.Answer(QMessageBox::Ok);
    CVQPrjSettings stored = settings;
    EXPECT_FALSE(dialog.Collect(stored));
    EXPECT_EQ(answerer.Texts().back(), "Choose at least one protocol.");
}

// Disk-space fields show megabytes and file-size fields show kilobytes, while the record holds
// bytes. "2" MB is stored as 2 * 1024 * 1024 = 2097152, and "0.5" KB as 0.5 * 1024 = 512.
TEST_F(SettingsDialogTest, SizesShowInMbAndKbAndAreStoredInBytes) {
    CVQPrjSettings settings = Defaults();
    CVQPrjSettingsDlg dialog(settings, options);
    // The default total disk space shows as "100", and the default maximum file size as "1024".
    EXPECT_EQ(Field<QLineEdit>(dialog, "VQ_MAX_DS")->text(), "100");
    EXPECT_EQ(Field<QLineEdit>(dialog, "VQ_MAX_MAXFS")->text(), "1024");
    Field<QLineEdit>(dialog, "VQ_MAX_DS")->setText("2");
    Field<QLineEdit>(dialog, "VQ_MAX_MINFS")->setText("0.5");
    ASSERT_TRUE(dialog.Collect(settings));
    EXPECT_EQ(settings.maxDs, 2097152.0);
    EXPECT_EQ(settings.maxMinFs, 512.0);
    // A second dialog built from the stored record shows the same texts again, so bytes turn back
    // into the units typed.
    CVQPrjSettingsDlg again(settings, options);
    EXPECT_EQ(Field<QLineEdit>(again, "VQ_MAX_DS")->text(), "2");
    EXPECT_EQ(Field<QLineEdit>(again, "VQ_MAX_MINFS")->text(), "0.5");

    // A size that shows rounded keeps its bytes while it is left alone.
    settings.maxDs = 1000000.0;
    CVQPrjSettingsDlg rounded(settings, options);
    CVQPrjSettings stored = settings;
    ASSERT_TRUE(rounded.Collect(stored));
    EXPECT_EQ(stored, settings);
}

// The default tree update value 3 must map to the "Collapse all nodes" item. Collecting without a
// change must give that same 3 back and not another index.
TEST_F(SettingsDialogTest, InitialTreeUpdateShowsAsCollapseAndStaysUnlessChanged) {
    CVQPrjSettings settings = Defaults();
    ASSERT_EQ(settings.trUpdate, 3);
    CVQPrjSettingsDlg dialog(settings, options);
    EXPECT_EQ(Field<QComboBox>(dialog, "VQ_TR_UPDATE")->currentText(), "Collapse all nodes");
    CVQPrjSettings stored = settings;
    ASSERT_TRUE(dialog.Collect(stored));
    EXPECT_EQ(stored, settings) << "OK without a change changes nothing";
}

// The list already holds 100 addresses, and typing a new one into the editable combo would make
// 101.
TEST_F(SettingsDialogTest, StartAddressesKeepAtMostOneHundred) {
    CVQPrjSettings settings = Defaults();
    settings.singleUrl = 0;
    settings.startUrl.clear();
    for (int i = 0; i < 100; ++i)
        settings.startUrl.push_back("http://x.example/" + std::to_string(i));
    CVQPrjSettingsDlg dialog(settings, options);
    Field<QComboBox>(dialog, "VQ_START_URL")->setEditText("http://x.example/101");
    answerer.Answer(QMessageBox::Ok);
    CVQPrjSettings stored = settings;
    // The refusal is a critical message, and the stored list stays at 100 entries.
    EXPECT_FALSE(dialog.Collect(stored));
    EXPECT_EQ(answerer.Texts().back(), "You can't have more then 100 URLs in the list.");
    EXPECT_EQ(answerer.Icons().back(), QMessageBox::Critical);
    EXPECT_EQ(stored.startUrl.size(), 100u);
}

// The extension page works on the group chosen in its combo. Item 1 of the combo is the image
// group.
TEST_F(SettingsDialogTest, FileExtensionButtonsActOnTheGroup) {
    CVQPrjSettings settings = Defaults();
    CVQPrjSettingsDlg dialog(settings, options);
    auto* page = Field<CVQFileExtPage>(dialog, "VQ_FILE_EXT");
    page->GroupBox()->setCurrentIndex(1); // Image
    ASSERT_EQ(page->Group(), vq::kGroupImage);
    // An unchecked extension stays in the list, off.
    page->List()->item(0)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(page->Entries().front().ext, "gif");
    EXPECT_EQ(page->Entries().front().enabled, 0);
    // "<<" adds the typed extension (lower case, no dot); ">>" removes the selected one.
    page->NewExtension()->setText(".JXL");
    ASSERT_TRUE(page->AddTyped());
    EXPECT_EQ(page->Entries().back().ext, "jxl");
    page->NewExtension()->setText("a/b");
    answerer.Answer(QMessageBox::Ok);
    EXPECT_FALSE(page->AddTyped());
    // The added extension is the selected row, so RemoveSelected removes "jxl".
    page->RemoveSelected();
    EXPECT_EQ(vq::FindExt(page->Entries(), "jxl"), nullptr);
    // "Same" gives every entry the selected one's limits (typed in KB, held in bytes).
    page->List()->setCurrentRow(1);
    // The check box and the line edit are taken by their position among the page's children.
    // Reordering the widgets on the page changes which controls these indexes reach.
    auto* maxBox = page->findChildren<QCheckBox*>().at(1);
    auto* maxEdit = page->findChildren<QLineEdit*>().at(2);
    maxEdit->setText("10");
    maxBox->setChecked(true);
    // Copies the selected entry's limits to every entry of the group. 10 typed in KB is stored as
    // 10 * 1024 = 10240 bytes.
    page->ApplyToAll();
    for (const CVQFileExt& entry : page->Entries()) {
        EXPECT_EQ(entry.limitMax, 1) << entry.ext;
        EXPECT_EQ(entry.maxSize, 10240.0) << entry.ext;
    }
    // Everything is unticked first, so ResetGroup has something to restore. The group then matches
    // the default image list exactly.
    page->CheckAll(false);
    EXPECT_TRUE(std::all_of(page->Entries().begin(), page->Entries().end(),
                            [](const CVQFileExt& e) { return e.enabled == 0; }));
    page->ResetGroup();
    EXPECT_EQ(page->Entries(), vq::DefaultExtList(vq::kGroupImage, false));

    // What Collect stores for the image group is the page's list as it stands after the reset.
    ASSERT_TRUE(dialog.Collect(settings));
    EXPECT_EQ(*settings.ExtList(vq::kGroupImage), vq::DefaultExtList(vq::kGroupImage, false));
}

// The password and its confirmation are checked only when encryption is ticked. When it is not,
// the project keeps its current password "old".
TEST_F(SettingsDialogTest, PrivacyPasswordIsCheckedWhenABoxIsTicked) {
    struct Case {
        bool encrypt;
        const char* password;
        const char* confirmation;
        const char* message; // none: accepted
    };
    // A null message means Collect accepts the case. Any other text is the critical message
    // expected on refusal.
    const Case cases[] = {
        {false, "", "", nullptr},
        {true, "", "", "You need to enter a Password."},
        {true, "secret", "", "You need to confirm the Password."},
        {true, "secret", "Secret", "Failed to confirm the Password."},
        {true, "secret", "secret", nullptr},
        {true, "old", "", nullptr}, // the project's current password needs no confirmation
        {true, "sécret", "sécret",
         "Password cannot have characters with ASCII code greater than 127."},
    };
    // The project's current password is "old". Entering it again needs no confirmation, while any
    // new password must be typed twice, match exactly and stay within ASCII.
    CVQPrjSettings settings = Defaults();
    settings.privacyPassword = "old";
    for (const Case& c : cases) {
        CVQPrjSettingsDlg dialog(settings, options);
        dialog.ShowAdvancedTab(CVQPrjSettingsDlg::VQAdvancedTab::kPrivacy);
        auto* privacy = dialog.findChild<CVQPrivacyPage*>();
        privacy->EncryptDownloaded()->setChecked(c.encrypt);
        privacy->Password()->setText(QString::fromUtf8(c.password));
        privacy->Confirmation()->setText(QString::fromUtf8(c.confirmation));
        // A message box is answered only for the cases that raise one.
        if (c.message)
            answerer.Answer(QMessageBox::Ok);
        CVQPrjSettings stored = settings;
        EXPECT_EQ(dialog.Collect(stored), c.message == nullptr) << c.password;
        if (c.message) {
            EXPECT_EQ(answerer.Texts().back().toStdString(), c.message);
            EXPECT_EQ(answerer.Icons().back(), QMessageBox::Critical);
            // A refused case has no stored values to check.
            continue;
        }
        EXPECT_EQ(stored.encryptDownloadedFiles, c.encrypt ? 1 : 0);
        EXPECT_EQ(stored.privacyPassword, c.encrypt ? c.password : "old");
    }
}

// --- URL filters ----------------------------------------------------------------------------

TEST_F(SettingsDialogTest, UrlFieldSplitsAnAddressIntoTheFilterParts) {
    // Each address typed into the filter dialog is split into a protocol bit set, a server, a
    // directory without its outer slashes, and a file that keeps any query.
    struct Case {
        const char* url;
        int protocol;
        const char* server;
        const char* directory;
        const char* file;
    };
    // Protocol bits in these cases: http 1, https 2, ftp 4, file 8. An address with no scheme gets
    // 15, all four. For a file address, backslashes separate the directory from the file.
    const Case cases[] = {
        {"http://www.x.com/a/b/c.htm", 1, "www.x.com", "a/b", "c.htm"},
        {"https://x.com/c.php?id=1", 2, "x.com", "", "c.php?id=1"},
        {"ftp://f.org/pub/dir/", 4, "f.org", "pub/dir", ""},
        {"file://c|\\dir\\x.htm", 8, "c|", "dir", "x.htm"},
        {"www.x.com/a/p.htm", 15, "www.x.com", "a", "p.htm"}, // no protocol: all of them
    };
    // Each address gets its own dialog, started from an empty filter.
    for (const Case& c : cases) {
        // An empty filter is the starting point, so every part in the result comes from the split
        // address.
        CVQUrlFilterDlg dialog(CVQUrl{});
        dialog.UrlField()->setText(QString::fromLatin1(c.url));
        // SplitUrl is called directly with the field's text, rather than waiting for the dialog to
        // react to the edit.
        dialog.SplitUrl(dialog.UrlField()->text());
        const CVQUrl filter = dialog.Filter();
        EXPECT_EQ(filter.protocol, c.protocol) << c.url;
        EXPECT_EQ(filter.server, c.server) << c.url;
        EXPECT_EQ(filter.directory, c.directory) << c.url;
        EXPECT_EQ(filter.file, c.file) << c.url;
    }
}

// Filters are added through the modal filter dialog, which the answerer fills in. A duplicate is
// not added. Moving and removing act on the selected row, and Collect stores the list as it
// stands.
TEST_F(SettingsDialogTest, FilterListAddsEditsAndOrdersWithWeights) {
    CVQPrjSettings settings = Defaults();
    CVQPrjSettingsDlg dialog(settings, options);
    auto* list = Field<CVQUrlFilterList>(dialog, "VQ_URL_FILTER");
    // Each call to fill arranges the answer for the next filter dialog that opens. The second
    // radio button is taken as Exclude.
    auto fill = [this](const char* url, bool exclude) {
        answerer.Handle([url, exclude](QWidget* modal) {
            auto* filterDialog = qobject_cast<CVQUrlFilterDlg*>(modal);
            ASSERT_NE(filterDialog, nullptr);
            filterDialog->UrlField()->setText(QString::fromLatin1(url));
            filterDialog->SplitUrl(filterDialog->UrlField()->text());
            if (exclude)
                filterDialog->findChildren<QRadioButton*>().at(1)->setChecked(true);
            filterDialog->accept();
        });
    };
    // The first filter excludes the banner directory. The second includes one file inside it.
    fill("http://ads.example/banner/", true);
    list->Add();
    fill("http://ads.example/banner/keep.gif", false);
    list->Add();
    fill("http://ads.example/banner/keep.gif", false); // the same filter is not added twice
    list->Add();
    ASSERT_EQ(list->Filters().size(), 2u);
    // Column 5 holds each filter's weight: 3 for the excluding directory filter and 4 for the
    // including file filter.
    EXPECT_EQ(list->View()->topLevelItem(0)->text(5), "3");
    EXPECT_EQ(list->View()->topLevelItem(1)->text(5), "4");
    // The file filter, the last one added and still selected, moves up to the first row.
    list->MoveSelected(-1);
    EXPECT_EQ(list->Filters().front().file, "keep.gif");
    // The selected file filter is removed, leaving the directory filter split from the first
    // address.
    list->RemoveSelected();
    ASSERT_EQ(list->Filters().size(), 1u);
    EXPECT_EQ(list->Filters().front(), (CVQUrl{0, 1, "ads.example", "banner", ""}));
    ASSERT_TRUE(dialog.Collect(settings));
    EXPECT_EQ(settings.urlFilter, list->Filters());
}

// --- In the window --------------------------------------------------------------------------

class SettingsWindowTest : public ::testing::Test {
protected:
    // Runs before the app starts. Data files go under the temporary folder, and the listed
    // start-up options are written as 0 to the registry file that Start() gives the app. The test
    // server serves a page linking to a second one.
    SettingsWindowTest() {
        qputenv("XDG_DATA_HOME", QByteArray::fromStdString(dir.File("data")));
        CVQRegistry registry(registryPath);
        for (const char* name :
             {"FirstRun", "ShowTips", "AutoLoad", "CheckUpdates", "ShowFirstPage"})
            registry.WriteInt("Options", name, 0);
        registry.Flush();
        server.Content("/", "<a href=\"a.html\">a</a>", "text/html");
        server.Content("/a.html", "<p>a</p>", "text/html");
        server.Start();
    }

    // The app exists only once Start() has run. Its frame is closed and the instance exited before
    // the temporary folder and server are destroyed.
    ~SettingsWindowTest() override {
        if (app) {
            app->MainFrame()->close();
            app->ExitInstance();
        }
    }

    // Starts the app with the registry file prepared above and a fake browser control. lastDir is
    // set after InitInstance, so the temporary folder overrides whatever InitInstance reads from
    // the registry.
    CVQMainFrame& Start() {
        app = std::make_unique<CVQApp>(std::make_unique<CVQRegistry>(registryPath),
                                       CVQFakeBrowserControl::Factory());
        app->InitInstance({});
        app->Options().lastDir = dir.Path();
        QApplication::processEvents();
        return *app->MainFrame();
    }

    // Writes a project file outside the app, with default options. Its start address is the test
    // server and its title is "site". The caller opens the returned path.
    std::string MakeProject() {
        CVQProgramOptions defaults;
        CVQDoc doc(defaults);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& settings) {
            settings.startUrl = {server.Url("/")};
            settings.projectDir = dir.File("save/");
            settings.title = "site";
        });
        const std::string path = dir.File("site.vqp");
        EXPECT_TRUE(doc.Save(path));
        return path;
    }

    CVQMainFrame& Frame() { return *app->MainFrame(); }
    CVQCommandSet& Commands() { return Frame().Commands(); }
    // The settings commands object exists only in a started frame, so this needs Start() first.
    CVQSettingsCommands& SettingsCommands() { return *Frame().findChild<CVQSettingsCommands*>(); }
    // The document's current settings, read after each command, since edits replace them.
    std::shared_ptr<const CVQPrjSettings> Settings() { return Frame().Host().Doc()->Settings(); }

    CVQTempDir dir;
    const std::string registryPath = dir.File("config/Velloquin.conf");
    CVQTestHttpServer server;
    std::unique_ptr<CVQApp> app;
    CVQModalAnswerer answerer;
};

// Start() must run before MakeProject, because MakeProject writes into the temporary folder that
// the running app uses.
TEST_F(SettingsWindowTest, OkStoresEveryPageAndCancelWritesNothing) {
    Start();
    const std::string path = MakeProject();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(path)));
    // Saving once first makes the file on disk the app's own output, so the byte comparisons below
    // test only the dialogs.
    Commands().Trigger(VQCommand::kSave);
    const QByteArray before = FileBytes(path);

    // Cancel after changes, then OK without any: the saved file stays byte for byte.
    answerer.Handle([](QWidget* modal) {
        auto* dialog = qobject_cast<CVQPrjSettingsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        Field<QLineEdit>(*dialog, "VQ_THREADS")->setText("9");
        dialog->reject();
    });
    // A change followed by Cancel, then OK with no change, must leave the document unmodified and
    // the saved bytes the same.
    Commands().Trigger(VQCommand::kSettings);
    answerer.Handle([](QWidget* modal) { static_cast<QDialog*>(modal)->accept(); });
    Commands().Trigger(VQCommand::kSettingsTree);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_FALSE(Frame().Host().Doc()->IsModified());
    Commands().Trigger(VQCommand::kSave);
    EXPECT_EQ(FileBytes(path), before);

    // OK with a field changed on every page; each ribbon button opens its own page.
    const struct {
        VQCommand command;
        Page page;
    } buttons[] = {{VQCommand::kSettingsGeneral, Page::kGeneral},
                   {VQCommand::kSettingsDownload, Page::kDownload},
                   {VQCommand::kSettingsTree, Page::kContentsTree},
                   {VQCommand::kSettingsAdvanced, Page::kAdvanced}};
    // Each command is expected to open the dialog on its page, where the chosen field is visible.
    // The key array is indexed by the page value, so kGeneral through kAdvanced must be 0 to 3 in
    // this order.
    for (const auto& button : buttons) {
        answerer.Handle([&](QWidget* modal) {
            auto* dialog = qobject_cast<CVQPrjSettingsDlg*>(modal);
            ASSERT_NE(dialog, nullptr);
            const char* key[] = {"VQ_TITLE", "VQ_THREADS", "VQ_TR_ONLYD", "VQ_OFFSITE"};
            QWidget* field = Field<QWidget>(*dialog, key[static_cast<int>(button.page)]);
            EXPECT_TRUE(field->isVisibleTo(dialog)) << key[static_cast<int>(button.page)];
            // The report box sits on the Report page, reached from the Advanced answer, so its
            // value is saved as well.
            if (button.page == Page::kAdvanced) {
                dialog->ShowPage(Page::kReport);
                Field<QCheckBox>(*dialog, "VQ_REPORT")->setChecked(true);
            }
            ChangeField(field, key[static_cast<int>(button.page)]);
            dialog->accept();
        });
        Commands().Trigger(button.command);
    }
    ASSERT_TRUE(answerer.AllAnswered());
    Commands().Trigger(VQCommand::kSave);
    // The saved file is loaded into a separate document, so the values checked come from disk and
    // not from the open project.
    CVQProgramOptions defaults;
    CVQDoc saved(defaults);
    ASSERT_TRUE(saved.Load(path));
    // ChangeField turns "site" into "sitex" and moves threads from 5 to the range minimum 1. The
    // two boxes flip to 1.
    EXPECT_EQ(saved.Settings()->title, "sitex");
    EXPECT_EQ(saved.Settings()->threads, 1);
    EXPECT_EQ(saved.Settings()->trOnlyD, 1);
    EXPECT_EQ(saved.Settings()->offsite, 1);
    EXPECT_EQ(saved.Settings()->report, 1);
    // Accepting a start address also puts it at the front of the program's URL history.
    EXPECT_EQ(app->Options().urlList.front(), server.Url("/")) << "the URL history";
}

TEST_F(SettingsWindowTest, AddUrlFilterTakesTheSelectedNode) {
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(MakeProject())));
    // The command takes its address from the selection source. Here it returns one node's address,
    // which fills the filter dialog.
    SettingsCommands().SetSelectionSource(
        [] { return std::vector<std::string>{"http://ads.example/img/x.gif"}; });
    answerer.Handle([](QWidget* modal) {
        auto* dialog = qobject_cast<CVQUrlFilterDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        dialog->findChildren<QRadioButton*>().at(1)->setChecked(true); // Exclude
        dialog->accept();
    });
    Commands().Trigger(VQCommand::kAddUrlFilter);
    // The address splits into server "ads.example", directory "img" and file "x.gif", with
    // protocol 1 for http. Adding the filter marks the document modified.
    ASSERT_EQ(Settings()->urlFilter.size(), 1u);
    EXPECT_EQ(Settings()->urlFilter.front(), (CVQUrl{0, 1, "ads.example", "img", "x.gif"}));
    EXPECT_TRUE(Frame().Host().Doc()->IsModified());
}

// "/shop/*" as a user types it is kept as the matcher reads it ("shop"), the dialog counts the
// project's addresses it catches while it is typed, and a directory of slashes alone is refused
// with the form that is read.
TEST_F(SettingsWindowTest, UrlFilterKeepsTheFormTheMatcherReadsAndCountsItsCatches) {
    // The project is built and saved outside the app, with five addresses in its tree for the
    // dialog to count.
    const std::string path = dir.File("shop.vqp");
    {
        CVQProgramOptions defaults;
        CVQDoc doc(defaults);
        doc.NewProject();
        doc.EditSettings([&](CVQPrjSettings& settings) {
            settings.startUrl = {"http://s.com/"};
            settings.projectDir = dir.File("save/");
        });
        for (const char* address :
             {"http://s.com/index.html", "http://s.com/shop/a.html", "http://s.com/shop/b.html",
              "http://s.com/shop/sub/c.html", "http://s.com/about.html"})
            doc.Tree().AddNode(doc.Tree().Root(), CVQNodeInit{.address = address});
        ASSERT_TRUE(doc.Save(path));
    }
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(path)));
    // An empty selection source opens the filter dialog blank.
    SettingsCommands().SetSelectionSource([] { return std::vector<std::string>{}; });
    QString shown;
    // "/" first: OK is refused with a message, and the dialog is back for the next answer.
    answerer.Handle([](QWidget* modal) {
        // The catch count label is shown when the project has addresses to count.
        auto* dialog = qobject_cast<CVQUrlFilterDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        ASSERT_TRUE(dialog->CatchesLabel()->isVisible());
        dialog->findChildren<QRadioButton*>().at(1)->setChecked(true); // Exclude
        dialog->findChild<QLineEdit*>(QStringLiteral("directory"))->setText(QStringLiteral("/"));
        // Accepting is posted so that it runs after this answer has returned. The refusal's
        // message box is then a modal of its own, answered by the OK arranged below.
        QTimer::singleShot(0, dialog, [dialog] { dialog->accept(); });
    });
    answerer.Answer(QMessageBox::Ok);
    answerer.Handle([&shown](QWidget* modal) {
        auto* dialog = qobject_cast<CVQUrlFilterDlg*>(modal);
        ASSERT_NE(dialog, nullptr) << "the refused directory kept the dialog open";
        auto* directory = dialog->findChild<QLineEdit*>(QStringLiteral("directory"));
        directory->setText(QStringLiteral("/shop/*"));
        EXPECT_TRUE(WaitUntil([&] { return dialog->CatchesLabel()->text() == "2"; }))
            << dialog->CatchesLabel()->text().toStdString();
        dialog->accept();
        shown = directory->text();
    });
    Commands().Trigger(VQCommand::kAddUrlFilter);
    ASSERT_TRUE(answerer.AllAnswered());
    ASSERT_EQ(answerer.Texts().size(), 3u);
    // The refusal text must quote both the typed "/" and the form "shop" that the matcher reads.
    EXPECT_TRUE(answerer.Texts()[1].contains(QStringLiteral("\"/\"")) &&
                answerer.Texts()[1].contains(QStringLiteral("\"shop\"")))
        << answerer.Texts()[1].toStdString();
    EXPECT_EQ(shown, QStringLiteral("shop")) << "the field shows what is kept";
    ASSERT_EQ(Settings()->urlFilter.size(), 1u);
    // No protocol was typed, so the filter keeps all four protocol bits, 15, and only the
    // directory "shop".
    EXPECT_EQ(Settings()->urlFilter.front(), (CVQUrl{0, 15, "", "shop", ""}));
}

// The wizard's pages filled as a user fills them, up to the last page.
void FillWizard(CVQPrjWiz& wizard, const std::string& url, bool custom) {
    // The welcome page has no Back button. Each Next below must land on the page the later asserts
    // name.
    EXPECT_FALSE(wizard.BackButton()->isVisible());
    wizard.Next();
    Field<QLineEdit>(wizard, "VQ_TITLE")->setText("Demo site");
    wizard.Next();
    // Without a page in the integrated browser its address cannot be taken.
    EXPECT_FALSE(wizard.PageWidget(VQWizPage::kAddressMethod)
                     ->findChildren<QRadioButton*>()
                     .at(2)
                     ->isEnabled());
    wizard.Next();
    ASSERT_EQ(wizard.Page(), VQWizPage::kUrl);
    // Next stays disabled on the URL page until an address is typed.
    EXPECT_FALSE(wizard.NextButton()->isEnabled()) << "no address yet";
    Field<QLineEdit>(wizard, "VQ_START_URL")->setText(QString::fromStdString(url));
    EXPECT_TRUE(wizard.NextButton()->isEnabled());
    wizard.Next();
    wizard.Next();
    ASSERT_EQ(wizard.Page(), VQWizPage::kDirectory);
    wizard.Next();
    ASSERT_EQ(wizard.Page(), VQWizPage::kOptions);
    // The second option choice leads to an extra custom page. All its file-type boxes are unticked
    // and threads set to 3, so fileTypes becomes WizardFileTypes(0).
    if (custom) {
        wizard.PageWidget(VQWizPage::kOptions)
            ->findChildren<QRadioButton*>()
            .at(1)
            ->setChecked(true);
        wizard.Next();
        ASSERT_EQ(wizard.Page(), VQWizPage::kCustomOptions);
        for (QCheckBox* box :
             wizard.PageWidget(VQWizPage::kCustomOptions)->findChildren<QCheckBox*>())
            box->setChecked(false);
        Field<QSpinBox>(wizard, "VQ_THREADS")->setValue(3);
    }
    wizard.Next();
    ASSERT_EQ(wizard.Page(), VQWizPage::kFinish);
    EXPECT_TRUE(wizard.FinishButton()->isVisible());
}

// With start-download on, Finish must save the project and run a download to its end.
TEST_F(SettingsWindowTest, WizardFinishSavesAndStartsTheDownloadWhenAsked) {
    Start();
    app->Options().wizards = 1;
    app->Options().projectWizardStartDownload = 1;
    // Saved where the wizard put the copy, named after the title, without a question.
    app->Options().lastFilesDir = dir.File("downloads");
    // The project is expected in lastFilesDir, named after the title "Demo site". Since no file
    // has that name, the asker must never be called.
    const std::string path = dir.File("downloads/Demo site.vqp");
    SettingsCommands().SetSavePathAsker([&](const QString& proposed) {
        ADD_FAILURE() << "asked for a path: " << proposed.toStdString();
        return QString();
    });
    const std::string url = server.Url("/");
    answerer.Handle([&](QWidget* modal) {
        auto* wizard = qobject_cast<CVQPrjWiz*>(modal);
        ASSERT_NE(wizard, nullptr);
        FillWizard(*wizard, url, true);
        EXPECT_TRUE(Field<QCheckBox>(*wizard, "startDownload")->isChecked());
        wizard->FinishButton()->click();
    });
    Commands().Trigger(VQCommand::kNew);
    ASSERT_TRUE(answerer.AllAnswered());
    ASSERT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    EXPECT_EQ(Settings()->startUrl.front(), url);
    EXPECT_EQ(Settings()->fileTypes, vq::WizardFileTypes(0));
    EXPECT_EQ(Settings()->threads, 3);
    ASSERT_TRUE(WaitUntil([&] { return Frame().Host().DownloadRuns(); }));
    ASSERT_TRUE(WaitUntil([&] { return !Frame().Host().DownloadRuns(); }));
    // Bit 1 of wizards stays set, so the wizard is shown for the next new project too.
    EXPECT_EQ(app->Options().wizards & 1, 1);
}

// A file already holds the proposed name. The asker gets that path and returns another, and the
// existing file must keep its content.
TEST_F(SettingsWindowTest, WizardWithoutTheDownloadAndNotShownAgain) {
    Start();
    app->Options().wizards = 1;
    // Another project has the name already: the Save As dialog asks, proposing it.
    app->Options().lastFilesDir = dir.File("downloads");
    const std::string taken = dir.File("downloads/Demo site.vqp");
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(dir.File("downloads"))));
    QFile other(QString::fromStdString(taken));
    ASSERT_TRUE(other.open(QIODevice::WriteOnly));
    other.write("another project");
    other.close();
    const std::string path = dir.File("demo.vqp");
    SettingsCommands().SetSavePathAsker([&](const QString& proposed) {
        EXPECT_EQ(proposed.toStdString(), taken);
        return QString::fromStdString(path);
    });
    const std::string url = server.Url("/");
    answerer.Handle([&](QWidget* modal) {
        auto* wizard = qobject_cast<CVQPrjWiz*>(modal);
        ASSERT_NE(wizard, nullptr);
        FillWizard(*wizard, url, false);
        Field<QCheckBox>(*wizard, "startDownload")->setChecked(false);
        Field<QCheckBox>(*wizard, "dontShowAgain")->setChecked(true);
        wizard->FinishButton()->click();
    });
    Commands().Trigger(VQCommand::kNew);
    ASSERT_TRUE(answerer.AllAnswered());
    EXPECT_TRUE(QFileInfo::exists(QString::fromStdString(path)));
    ASSERT_TRUE(other.open(QIODevice::ReadOnly));
    EXPECT_EQ(other.readAll(), "another project");
    // Without the custom page, the file types stay at the default, all groups.
    EXPECT_EQ(Settings()->fileTypes, vq::kGroupAll) << "the default options";
    // Pending events run first, so a download started by Finish would show up as running here.
    QApplication::processEvents();
    EXPECT_FALSE(Frame().Host().DownloadRuns());
    // "Don't show again" clears bit 1 of wizards, so the next new project opens the settings
    // dialog instead.
    EXPECT_EQ(app->Options().wizards & 1, 0);

    // The next new project opens the settings dialog instead.
    answerer.Handle([](QWidget* modal) {
        EXPECT_NE(qobject_cast<CVQPrjSettingsDlg*>(modal), nullptr);
        static_cast<QDialog*>(modal)->reject();
    });
    Commands().Trigger(VQCommand::kNew);
    EXPECT_TRUE(answerer.AllAnswered());
}

// With wizards at 0, a new project opens the settings dialog straight away.
TEST_F(SettingsWindowTest, SetAsDefaultMakesTheNextNewProject) {
    Start();
    app->Options().wizards = 0;
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(MakeProject())));
    answerer.Handle([](QWidget* modal) {
        auto* dialog = qobject_cast<CVQPrjSettingsDlg*>(modal);
        ASSERT_NE(dialog, nullptr);
        Field<QLineEdit>(*dialog, "VQ_THREADS")->setText("17");
        Field<QLineEdit>(*dialog, "VQ_MAX_DS")->setText("2");
        // Clicked once this answer has returned: its message box is a window of its own.
        QTimer::singleShot(0, Field<QPushButton>(*dialog, "setAsDefault"), &QPushButton::click);
    });
    // The answers come in order: the settings dialog, the message from "Set as Default", then the
    // settings dialog again, which is cancelled.
    answerer.Answer(QMessageBox::Ok); // "saved as the default template"
    answerer.Handle([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    Commands().Trigger(VQCommand::kSettings);
    ASSERT_TRUE(answerer.AllAnswered());
    // The template takes the typed 17 threads and 2 MB, while Cancel keeps the open project at its
    // 5 threads.
    EXPECT_EQ(Settings()->threads, 5) << "Cancel kept the project as it was";
    // The template is written as default.vqt in the temporary folder, and the options switch to
    // using it.
    const std::string templ = dir.File("default.vqt");
    EXPECT_TRUE(app->Options().useTemplFile);
    EXPECT_EQ(app->Options().templFile, templ);

    answerer.Handle([](QWidget* modal) { static_cast<QDialog*>(modal)->reject(); });
    Commands().Trigger(VQCommand::kNew);
    ASSERT_TRUE(answerer.AllAnswered());
    // The next new project starts from the template, so 2 MB is stored as 2097152 bytes.
    EXPECT_EQ(Settings()->threads, 17);
    EXPECT_EQ(Settings()->maxDs, 2097152.0);
}

// Saving a template puts its path at the front of the template list. Opening it gives an unsaved
// project with a .vqp name beside it.
TEST_F(SettingsWindowTest, TemplatesSavedAndOpenedFromTheWindow) {
    Start();
    ASSERT_TRUE(Frame().OpenProject(QString::fromStdString(MakeProject())));
    CVQPrjSettings settings = *Settings();
    settings.threads = 12;
    // The changed thread count goes into the open document as well as into the template saved
    // next.
    Frame().Host().Doc()->SetSettings(settings);
    const QString templ = QString::fromStdString(dir.File("mine.vqt"));
    ASSERT_TRUE(vq::SaveTemplate(&Frame(), settings, templ, app->Options()));
    EXPECT_EQ(app->Options().templateFileList.front(), templ.toStdString());

    // Opened from the file system: a new project with its settings, not written yet.
    ASSERT_TRUE(Frame().OpenProject(templ));
    CVQDoc* doc = Frame().Host().Doc();
    EXPECT_EQ(doc->Settings()->threads, 12);
    // The new project's path swaps the .vqt extension for .vqp in the same folder, but nothing is
    // written there yet.
    EXPECT_EQ(doc->PathName(), dir.File("mine.vqp"));
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(dir.File("mine.vqp"))));
    // A template opened this way is not added to the recent projects.
    EXPECT_FALSE(app->RecentProjects().contains(templ));

    // A template that cannot be written says so.
    answerer.Answer(QMessageBox::Ok);
    // The folder "missing" does not exist, so writing fails with a message and SaveTemplate
    // returns false.
    EXPECT_FALSE(vq::SaveTemplate(
        &Frame(), settings, QString::fromStdString(dir.File("missing/x.vqt")), app->Options()));
    EXPECT_TRUE(answerer.Texts().back().startsWith("Cannot create the file"));
}

} // namespace
