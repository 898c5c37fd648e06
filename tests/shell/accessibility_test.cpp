// What a screen reader and a keyboard user meet: every control of the window, its dialogs and its
// wizards read through the accessibility interface has a name.
#include "core/project/doc.h"
#include "desktop/shell/contents/find_dlg.h"
#include "desktop/shell/contents/node_properties_dlg.h"
#include "desktop/shell/dialogs/connection_wizard.h"
#include "desktop/shell/dialogs/convert_scope_dlg.h"
#include "desktop/shell/dialogs/countdown_dlg.h"
#include "desktop/shell/dialogs/download_type_dlg.h"
#include "desktop/shell/dialogs/go_to_dlg.h"
#include "desktop/shell/dialogs/language_dlg.h"
#include "desktop/shell/dialogs/options_dlg.h"
#include "desktop/shell/dialogs/project_properties_dlg.h"
#include "desktop/shell/dialogs/schedule_dlg.h"
#include "desktop/shell/dialogs/tip_dlg.h"
#include "desktop/shell/export/autosync_dlg.h"
#include "desktop/shell/export/export_wizard.h"
#include "desktop/shell/import/import_dlg.h"
#include "desktop/shell/main_frame.h"
#include "desktop/shell/ribbon/menu_button.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/settings/project_settings_dlg.h"
#include "desktop/shell/settings/project_wizard.h"
#include "desktop/shell/settings/url_filter_dlg.h"
#include "desktop/shell/version/new_version_dlg.h"
#include "tests/shell/window_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QMenu>
#include <QToolButton>
#include <functional>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

namespace {

// A control a user reaches by Tab or works through the accessibility interface.
bool IsControl(QAccessibleInterface* control) {
    if (control->state().focusable)
        return true;
    QAccessibleActionInterface* actions = control->actionInterface();
    return actions && !actions->actionNames().isEmpty();
}

// Item views show data, whose rows may be blank; their cells are not controls of the window. A
// combo box is one control: its name stands for its list and its edit.
bool IsWhole(QAccessibleInterface* control) {
    return control->tableInterface() != nullptr || control->role() == QAccessible::ComboBox;
}

// On Linux a combo box gives its current text as its name; its caption reaches a screen reader
// as the label it is labelled by.
QString NameOf(QAccessibleInterface* control) {
    if (control->role() != QAccessible::ComboBox)
        return control->text(QAccessible::Name).trimmed();
    if (!control->relations(QAccessible::Label).isEmpty())
        return QStringLiteral("labelled");
    auto* widget = qobject_cast<QWidget*>(control->object());
    return widget ? widget->accessibleName() : QString();
}

QString Describe(QAccessibleInterface* control) {
    QStringList path;
    for (QAccessibleInterface* up = control; up; up = up->parent()) {
        QObject* object = up->object();
        path.prepend(object ? QString::fromLatin1(object->metaObject()->className()) +
                                  QLatin1Char('(') + object->objectName() + QLatin1Char(')')
                            : QStringLiteral("role %1").arg(up->role()));
        if (object && object->isWidgetType() && static_cast<QWidget*>(object)->isWindow())
            break;
    }
    return path.join(QLatin1String(" / "));
}

void CollectUnnamed(QAccessibleInterface* parent, QStringList& unnamed, int depth = 0) {
    if (depth > 40)
        return;
    for (int i = 0; i < parent->childCount(); ++i) {
        QAccessibleInterface* child = parent->child(i);
        if (!child)
            continue;
        if (IsControl(child) && NameOf(child).isEmpty())
            unnamed << Describe(child);
        if (!IsWhole(child))
            CollectUnnamed(child, unnamed, depth + 1);
    }
}

// The controls of window (and of everything inside it) a screen reader could not name.
QStringList UnnamedControls(QWidget* window) {
    QStringList unnamed;
    if (QAccessibleInterface* root = QAccessible::queryAccessibleInterface(window))
        CollectUnnamed(root, unnamed);
    return unnamed;
}

class AccessibilityTest : public CVQWindowFixture {};

std::string Listed(const QStringList& controls) {
    return controls.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AccessibilityTest, EveryControlOfTheMainWindowHasAName) {
    CVQMainFrame& frame = Start();
    frame.show();
    QApplication::processEvents();
    EXPECT_EQ(Listed(UnnamedControls(&frame)), "") << "with the ribbon";
    frame.UseRibbon(false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); // the ribbon goes
    EXPECT_EQ(Listed(UnnamedControls(&frame)), "") << "with menus and toolbars";
}

// Every dialog and wizard the window opens, made as the window makes it; the pages a wizard has
// not shown yet are read too.
TEST_F(AccessibilityTest, EveryControlOfTheDialogsAndWizardsHasAName) {
    CVQDoc& doc = OpenProject("http://127.0.0.1:9/");
    CVQMainFrame& frame = Frame();
    const CVQPrjSettings settings = *doc.Settings();
    CVQProgramOptions& options = app->Options();
    std::vector<std::string> history;
    std::string lastDir = dir.File("");
    CVQBkmItem bookmarks{"Bookmarks", "", true, {{"Demo", "http://example.com/", false, {}}}};
    std::uint32_t rootId = 0;
    {
        std::lock_guard lock(doc.TreeLock());
        ASSERT_NE(doc.Tree().Root(), nullptr);
        rootId = doc.Tree().Root()->id;
    }
    using Make = std::function<QWidget*()>;
    const std::pair<const char*, Make> dialogs[] = {
        {"new project wizard",
         [&] { return new CVQPrjWiz(settings, options, QStringLiteral("http://a/"), &frame); }},
        {"project settings", [&] { return new CVQPrjSettingsDlg(settings, options, &frame); }},
        {"program options", [&] { return new CVQOptionsDlg(options, app->Ras(), &frame); }},
        {"connection wizard", [&] { return new CVQConnectionWizard(options, app->Ras(), &frame); }},
        {"schedule", [&] { return new CVQScheduleDlg(CVQSchedule(), lastDir, QString(), &frame); }},
        {"download type", [&] { return new CVQDownloadTypeDlg(31, 1, &frame); }},
        {"convert scope", [&] { return new CVQConvertScopeDlg(0, &frame); }},
        {"countdown", [&] { return new CVQCountdownDlg(5, QStringLiteral("Soon"), &frame); }},
        {"go to", [&] { return new CVQGoToDlg(&frame); }},
        {"language", [&] { return new CVQLanguageDlg(false, std::string(), &frame); }},
        {"project properties",
         [&] {
             return new CVQProjectPropertiesDlg(QStringLiteral("Site"), QString(), true, &frame);
         }},
        {"tip of the day", [&] { return new CVQTipDlg(true, &frame); }},
        {"export wizard",
         [&] {
             return new CVQExportWizard(doc, settings, CVQExportWizard::VQMode::kExport, &frame);
         }},
        {"autosync", [&] { return new CVQAutoSyncDlg(settings, dir.File("device"), &frame); }},
        {"url filter", [&] { return new CVQUrlFilterDlg(CVQUrl{}, &frame); }},
        {"new version",
         [&] {
             return new CVQNewVersionDlg(CVQVersionInfo{"6.0", "More", "http://a/", ""}, &frame);
         }},
        {"import", [&] { return new CVQImportDlg(VQBkmSource{}, bookmarks, &frame); }},
        {"node properties",
         [&] { return new CVQNodePropertiesDlg(doc, {rootId}, std::nullopt, &frame); }},
        {"find", [&] { return new CVQFindDlg(history, &frame); }},
    };
    for (const auto& [name, make] : dialogs) {
        std::unique_ptr<QWidget> dialog(make());
        EXPECT_EQ(Listed(UnnamedControls(dialog.get())), "") << name;
    }
}

// A screen reader opens the menus of the ribbon's menu buttons as a click does, and its request
// comes back while the menu shows (a menu that held it would time the reader out).
TEST_F(AccessibilityTest, TheRibbonsMenusOpenThroughTheAccessibilityInterface) {
    OpenProject("http://127.0.0.1:9/"); // "Start Download" needs a project
    CVQMainFrame& frame = Frame();
    frame.show();
    QApplication::processEvents();
    CVQRibbonBar* ribbon = frame.Ribbon();
    ASSERT_NE(ribbon, nullptr);
    CVQMenuButton* start = nullptr;
    for (CVQMenuButton* button : ribbon->findChildren<CVQMenuButton*>())
        if (button->defaultAction() == Commands().Action(VQCommand::kStart))
            start = button;
    ASSERT_NE(start, nullptr);
    const struct {
        const char* name;
        CVQMenuButton* button;
        QAccessible::Role role;
        QStringList actions;
    } cases[] = {
        {"Main Button",
         ribbon->MainButton(),
         QAccessible::ButtonMenu,
         {QAccessibleActionInterface::showMenuAction()}},
        {"Start Download",
         start,
         QAccessible::ButtonDropDown,
         {QAccessibleActionInterface::showMenuAction(), QAccessibleActionInterface::pressAction()}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QAccessibleInterface* button = QAccessible::queryAccessibleInterface(c.button);
        ASSERT_NE(button, nullptr);
        EXPECT_EQ(button->role(), c.role);
        EXPECT_FALSE(button->text(QAccessible::Name).isEmpty());
        EXPECT_TRUE(button->state().hasPopup);
        QAccessibleActionInterface* actions = button->actionInterface();
        ASSERT_NE(actions, nullptr);
        for (const QString& action : c.actions)
            EXPECT_TRUE(actions->actionNames().contains(action)) << action.toStdString();
        QMenu* menu = c.button->ButtonMenu();
        ASSERT_NE(menu, nullptr);
        actions->doAction(QAccessibleActionInterface::showMenuAction());
        EXPECT_TRUE(menu->isVisible()) << "the request returned with the menu open";
        EXPECT_TRUE(button->state().pressed);
        menu->hide();
        EXPECT_FALSE(c.button->isDown());
    }
}

} // namespace
