// The visual themes and skins.
#include "desktop/shell/skin/skin_manager.h"

#include "core/project/program_options.h"
#include "core/resources/data_folder.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/browser/browser_view.h"
#include "desktop/shell/command_set.h"
#include "desktop/shell/download_info/led_display.h"
#include "desktop/shell/download_info/plot_control.h"
#include "desktop/shell/frame.h"
#include "desktop/shell/ribbon/ribbon_bar.h"
#include "desktop/shell/skin/message_box_look.h"
#include "desktop/shell/ui_text.h"
#include "platform/user_dirs.h"

#include <QApplication>
#include <QDir>
#include <QDockWidget>
#include <QFileInfo>
#include <QMenuBar>
#include <QStatusBar>
#include <QStyle>
#include <QStyleFactory>
#include <QTabBar>
#include <QTabWidget>
#include <QToolBar>

namespace {

// The colours a theme's palette is made of.
struct CVQThemeColors {
    QRgb window, windowText, base, text, button, highlight, highlightedText;
};

// Types 2 to 4 return at once and ignore style. Any other type, including kWindows when its style
// cannot be created, takes its colours from the Office 2007 style.
CVQThemeColors ThemeColors(int type, int style) {
    switch (type) {
    case CVQSkinMan::kVs2005: // dark
        return {0x2D2D30, 0xF1F1F1, 0x1E1E1E, 0xF1F1F1, 0x3E3E42, 0x007ACC, 0xFFFFFF};
    case CVQSkinMan::kOfficeXp:
        return {0xF1EFE2, 0x000000, 0xFFFFFF, 0x000000, 0xECE9D8, 0xB6BDD2, 0x000000};
    case CVQSkinMan::kOffice2003:
        return {0xC3DAF9, 0x000000, 0xFFFFFF, 0x000000, 0xDDECFE, 0xFFC669, 0x000000};
    default:
        break;
    }
    switch (style) {
    case CVQSkinMan::kBlue:
        return {0xBFDBFF, 0x15428B, 0xFFFFFF, 0x000000, 0xD7E6F9, 0xFFE08E, 0x000000};
    case CVQSkinMan::kBlack: // dark chrome around the grey panes
        return {0x9EA0A0, 0x000000, 0xF4F4F4, 0x000000, 0xB9BBBB, 0x3B3B3B, 0xFFFFFF};
    case CVQSkinMan::kAqua:
        return {0xC4CAD9, 0x000000, 0xFFFFFF, 0x000000, 0xDCE1EC, 0xA8C1E9, 0x000000};
    default: // kSilver
        return {0xD0D4DD, 0x000000, 0xFFFFFF, 0x000000, 0xE6E9EE, 0xFFE08E, 0x000000};
    }
}

// The pane and dialog colour of an Office 2007 style.
VQColorRef OfficeStyleColor(int style) {
    // For every style this is the same value as the window colour ThemeColors gives that style, so
    // the panes match the chrome.
    switch (style) {
    case CVQSkinMan::kBlue:
        return VQRgb(0xBF, 0xDB, 0xFF);
    case CVQSkinMan::kBlack:
        return VQRgb(0x9E, 0xA0, 0xA0);
    case CVQSkinMan::kAqua:
        return VQRgb(0xC4, 0xCA, 0xD9);
    default:
        return VQRgb(0xD0, 0xD4, 0xDD);
    }
}

// Ref and Color convert only red, green and blue; alpha is dropped both ways.
VQColorRef Ref(const QColor& c) {
    return VQRgb(c.red(), c.green(), c.blue());
}

QColor Color(VQColorRef c) {
    return QColor(VQRed(c), VQGreen(c), VQBlue(c));
}

// Sets the roles to a skin colour; "CLR_NONE" and "CLR_DEFAULT" leave them to the program's.
void SetRoles(QPalette& palette, std::initializer_list<QPalette::ColorRole> roles, VQColorRef c) {
    // The roles keep whatever the palette already holds, normally the application's colours, when
    // the skin gives no plain colour.
    if (!VQIsPlainColor(c))
        return;
    for (QPalette::ColorRole role : roles)
        palette.setColor(role, Color(c));
}

// The background of an area: its bitmap when the skin has one and asks for it, else its colour.
void SetBackground(QPalette& palette, VQColorRef color, const QImage& bitmap, bool useBitmap) {
    if (useBitmap && !bitmap.isNull()) {
        // A pixmap brush tiles the bitmap. When the bitmap is used, the Window colour is not set
        // at all.
        palette.setBrush(QPalette::Window, QBrush(QPixmap::fromImage(bitmap)));
        return;
    }
    SetRoles(palette, {QPalette::Window}, color);
}

void Paint(QWidget* widget, const QPalette& palette) {
    if (!widget)
        return;
    widget->setPalette(palette);
    // An autofill with an untouched palette (resolve mask 0) would paint over the parent, so a
    // skin that sets no role leaves the widget see-through.
    widget->setAutoFillBackground(palette.resolveMask() != 0);
}

QPalette TabPalette(const CVQSkinTab& tab) {
    QPalette p;
    SetRoles(p, {QPalette::Window, QPalette::Button}, tab.bkgrndColor);
    SetRoles(p, {QPalette::Light}, tab.hiliteColor);
    SetRoles(p, {QPalette::Dark, QPalette::Mid}, tab.shadowColor);
    SetRoles(p, {QPalette::Shadow}, tab.darkColor);
    SetRoles(p, {QPalette::WindowText, QPalette::ButtonText}, tab.textColor);
    // Only the text roles of the Disabled group change; the other groups keep textColor.
    if (VQIsPlainColor(tab.disTextColor)) {
        p.setColor(QPalette::Disabled, QPalette::WindowText, Color(tab.disTextColor));
        p.setColor(QPalette::Disabled, QPalette::ButtonText, Color(tab.disTextColor));
    }
    return p;
}

QPalette ToolbarPalette(const CVQSkinToolbar& bar, const QImage& bitmap) {
    QPalette p;
    SetBackground(p, bar.bkgrndColor, bitmap, bar.useBkgrndBmp != 0);
    SetRoles(p, {QPalette::Button}, bar.bkgrndColor);
    SetRoles(p, {QPalette::Light}, bar.hiliteColor);
    SetRoles(p, {QPalette::Dark, QPalette::Mid}, bar.shadowColor);
    return p;
}

QPalette PopupMenuPalette(const CVQSkinPopupMenu& menu) {
    // This starts from the application palette, so it must run after QApplication::setPalette, as
    // ApplyToProgram does. Roles the skin leaves out then follow the program's dialogs.
    QPalette p = QApplication::palette();
    SetRoles(p, {QPalette::Window, QPalette::Base}, menu.bkgrndColor);
    SetRoles(p, {QPalette::Highlight}, menu.hiliteColor);
    SetRoles(p, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, menu.textColor);
    SetRoles(p, {QPalette::HighlightedText}, menu.hiliteTextColor);
    SetRoles(p, {QPalette::Dark, QPalette::Mid}, menu.shadowColor);
    if (VQIsPlainColor(menu.disTextColor)) {
        p.setColor(QPalette::Disabled, QPalette::WindowText, Color(menu.disTextColor));
        p.setColor(QPalette::Disabled, QPalette::Text, Color(menu.disTextColor));
    }
    return p;
}

} // namespace

// --- Themes ---------------------------------------------------------------------------------

QString CVQSkinMan::ThemeStyleName(int type) {
    return type == kWindows ? QStringLiteral("Windows") : QStringLiteral("Fusion");
}

QPalette CVQSkinMan::ThemePalette(int type, int style) {
    if (type == kWindows) {
        // The created style belongs to this code and is deleted once its standard palette is
        // copied. When it cannot be created, the colours are built below as for other themes.
        if (QStyle* windows = QStyleFactory::create(ThemeStyleName(type))) {
            const QPalette palette = windows->standardPalette();
            delete windows;
            return palette;
        }
    }
    const CVQThemeColors c = ThemeColors(type, style);
    // The constructor derives the roles not set below, such as Light, Mid and Shadow, from the
    // button colour; ThemeRecord reads those derived roles.
    QPalette p(QColor(c.button), QColor(c.window));
    p.setColor(QPalette::WindowText, QColor(c.windowText));
    p.setColor(QPalette::Base, QColor(c.base));
    p.setColor(QPalette::AlternateBase, QColor(c.window));
    p.setColor(QPalette::Text, QColor(c.text));
    p.setColor(QPalette::ButtonText, QColor(c.text));
    p.setColor(QPalette::Highlight, QColor(c.highlight));
    p.setColor(QPalette::HighlightedText, QColor(c.highlightedText));
    p.setColor(QPalette::ToolTipBase, QColor(c.base));
    p.setColor(QPalette::ToolTipText, QColor(c.text));
    // The HSL lightness decides the link colour. For the kVs2005 window it is (0x30 + 0x2D) / 2 =
    // 46, under 128, so the lighter link colour is used.
    const bool dark = QColor(c.window).lightness() < 128;
    p.setColor(QPalette::Link, dark ? QColor(0x56, 0x9C, 0xD6) : QColor(0x00, 0x33, 0x99));
    p.setColor(QPalette::PlaceholderText, QColor(0x80, 0x80, 0x80));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(dark ? 0x80 : 0x80, 0x80, 0x80));
    return p;
}

// The palette's roles become the system colours CVQSkinRecord::Defaults builds the record from.
// Office 2007 then gets its style colour for both panes and the dialogs.
CVQSkinRecord CVQSkinMan::ThemeRecord(int type, int style) {
    const QPalette p = ThemePalette(type, style);
    CVQSkinSystemColors system;
    system.face = Ref(p.color(QPalette::Window));
    system.highlight = Ref(p.color(QPalette::Light));
    system.shadow = Ref(p.color(QPalette::Mid));
    system.text = Ref(p.color(QPalette::WindowText));
    system.frame = Ref(p.color(QPalette::Shadow));
    system.window = Ref(p.color(QPalette::Base));
    CVQSkinRecord record = CVQSkinRecord::Defaults(system);
    if (type == kOffice2007) {
        const VQColorRef pane = OfficeStyleColor(style);
        record.leftPane.bkgrndColor = pane;
        record.rightPane.bkgrndColor = pane;
        record.dialogs.bkgrndColor = pane;
        record.dialogs.headerBkgrndColor = VQRgb(0x99, 0xA5, 0xB3);
        record.dialogs.bmpBkgrndColor = VQRgb(0x99, 0xA5, 0xB3);
        record.downloadInfo.plotBkgrndColor = VQRgb(0x9E, 0xA0, 0xA0);
    }
    return record;
}

QString CVQSkinMan::SkinPath(const std::string& skinFile) {
    const QString name = QString::fromStdString(skinFile);
    // An empty or absolute name is used as it is. A relative name is looked up first in the
    // program's data folder; the other data folder is returned without checking that the file
    // exists.
    if (name.isEmpty() || QDir::isAbsolutePath(name))
        return name;
    const QString own = QString::fromStdString(vq::ProgramDataFolder()) + QLatin1Char('/') + name;
    if (QFileInfo::exists(own))
        return own;
    return QString::fromStdString(vq::DataFolder()) + QLatin1Char('/') + name;
}

// --- Applying -------------------------------------------------------------------------------

QString CVQSkinMan::Apply(CVQProgramOptions& options, CVQFrame* frame) {
    QString problem;
    // A skin file is used only when both the type and the flag ask for it; otherwise a theme is
    // applied.
    const bool skinFile = options.skinType == kSkinFile && options.useSkinFile;
    if (skinFile) {
        const QString path = SkinPath(options.skinFile);
        if (!LoadSkinFile(path, problem)) {
            // The theme shown before stays, and the options say so.
            options.skinType = m_themeType;
            options.skinStyle = m_themeStyle;
            options.useSkinFile = false;
            // The message reads: cannot use the path, a blank line, then the reason from the skin
            // file.
            problem = vq::UiFormat(IDS_SKIN_CANNOT_USE, path) + QStringLiteral("\n\n") + problem;
        }
    }
    if (!skinFile || !problem.isEmpty()) {
        // A type outside kWindows to kOffice2007, such as kSkinFile with the flag off, falls back
        // to the last theme.
        const int type = options.skinType >= kWindows && options.skinType <= kOffice2007
                             ? options.skinType
                             : m_themeType;
        ApplyTheme(type, options.skinStyle);
    }
    // The program's style and palette are renewed in every case; the window is painted only when
    // there is one.
    ApplyToProgram();
    if (frame)
        PaintFrame(*frame);
    return problem;
}

void CVQSkinMan::ApplyTheme(int type, int style) {
    m_type = type;
    // Only Office 2007 styles are clamped to 0 to 3. For example, style 7 becomes kSilver, and
    // that clamped value is stored as the theme's.
    m_style = type == kOffice2007 ? std::clamp(style, 0, 3) : style;
    m_themeType = type;
    m_themeStyle = m_style;
    m_record = ThemeRecord(type, m_style);
    // With the file emptied, every Bitmap() call returns null, so no picture of an earlier skin
    // survives under a theme.
    m_file = CVQSkinFile();
}

bool CVQSkinMan::LoadSkinFile(const QString& path, QString& problem) {
    CVQSkinFile file;
    if (!file.Load(path)) {
        problem = file.ProblemText();
        return false;
    }
    // The skin's colours over the theme's defaults (Fusion's light palette).
    CVQSkinRecord record = ThemeRecord(kOffice2007, kSilver);
    record.ReadInf(file.InfText());
    record.path = path.toStdString();
    m_record = record;
    // State changes only after a successful load. m_themeType is left alone so it can be the
    // fallback later.
    m_file = std::move(file);
    m_type = kSkinFile;
    return true;
}

// The style, the palette of the program (its dialogs), and the popup menus'.
void CVQSkinMan::ApplyToProgram() const {
    // A skin file is drawn with the Office 2007 style name, so it gets the Fusion style.
    const int type = m_type == kSkinFile ? kOffice2007 : m_type;
    const QString styleName = ThemeStyleName(type);
    // The style is replaced only when its name differs, so reapplying the same look does not
    // create a new style object.
    if (QApplication::style()->name().compare(styleName, Qt::CaseInsensitive) != 0)
        QApplication::setStyle(QStyleFactory::create(styleName));
    QPalette palette = ThemePalette(type, m_type == kSkinFile ? kSilver : m_style);
    const CVQSkinDialogs& d = m_record.dialogs;
    SetRoles(palette, {QPalette::Window}, d.bkgrndColor);
    SetRoles(palette, {QPalette::Base}, d.editBkgrndColor);
    SetRoles(palette, {QPalette::WindowText, QPalette::Text, QPalette::ButtonText}, d.textColor);
    QApplication::setPalette(palette);
    // This palette goes only to QMenu widgets, so the dialog colours above do not reach the popup
    // menus.
    QApplication::setPalette(PopupMenuPalette(m_record.popupMenu), "QMenu");
    // The dialogs' bitmap is the message boxes' background alone.
    CVQMessageBoxLook box;
    if (d.useBkgrndBmp)
        box.background = m_file.Bitmap(23);
    if (VQIsPlainColor(d.bkgrndColor))
        box.color = Color(d.bkgrndColor);
    if (VQIsPlainColor(d.textColor))
        box.text = Color(d.textColor);
    vq::SetMessageBoxLook(box);
}

void CVQSkinMan::PaintFrame(CVQFrame& frame) {
    const CVQSkinRecord& r = m_record;
    QPalette pane;
    // Bitmap 20 is "LPaneBkgrnd.bmp". One palette serves the projects, contents and log panes
    // alike.
    SetBackground(pane, r.leftPane.bkgrndColor, m_file.Bitmap(20), r.leftPane.useBkgrndBmp != 0);
    SetRoles(pane, {QPalette::Base}, r.leftTree.bkgrndColor);
    SetRoles(pane, {QPalette::Text}, r.leftTree.textColor);
    SetRoles(pane, {QPalette::Highlight}, r.leftTree.markColor);
    for (auto which :
         {CVQFrame::VQPane::kProjects, CVQFrame::VQPane::kContents, CVQFrame::VQPane::kLog})
        Paint(frame.Pane(which), pane);
    // The tabs of the panes tabbed together belong to the window itself.
    for (QTabBar* tabs : frame.Window().findChildren<QTabBar*>(Qt::FindDirectChildrenOnly))
        Paint(tabs, TabPalette(r.leftTab));

    QPalette right;
    // Bitmap 21 is "RPaneBkgrnd.bmp" for the main view behind the tabs.
    SetBackground(right, r.rightPane.bkgrndColor, m_file.Bitmap(21), r.rightPane.useBkgrndBmp != 0);
    Paint(frame.MainView(), right);
    Paint(frame.MainView()->tabBar(), TabPalette(r.rightTab));

    const CVQSkinDownloadInfo& d = r.downloadInfo;
    QPalette info;
    // Bitmap 24 is "DownloadInfoBkgrnd.bmp". It applies to the download information tab, found by
    // the kDownloadInfo index of the main view.
    SetBackground(info, d.bkgrndColor, m_file.Bitmap(24), d.useBkgrndBmp != 0);
    SetRoles(info, {QPalette::WindowText}, d.textColor);
    SetRoles(info, {QPalette::Text}, d.listTextColor);
    SetRoles(info, {QPalette::Base}, d.listBkgrndColor);
    QWidget* infoTab = frame.MainView()->widget(static_cast<int>(CVQFrame::VQTab::kDownloadInfo));
    Paint(infoTab, info);
    // The plot palette starts as a copy of the tab's, so its text and window roles match the tab.
    QPalette plot = info;
    SetRoles(plot, {QPalette::Base}, d.plotBkgrndColor);
    // Bitmap 22 is "PlotBkgrnd.bmp". It is set after the plot colour, so a usable bitmap wins over
    // it.
    if (d.usePlotBkgrndBmp && !m_file.Bitmap(22).isNull())
        plot.setBrush(QPalette::Base, QBrush(QPixmap::fromImage(m_file.Bitmap(22))));
    SetRoles(plot, {QPalette::Mid}, d.plotGridColor);
    SetRoles(plot, {QPalette::Highlight}, d.plotLineColor);
    if (infoTab)
        for (CVQPlotCtrl* control : infoTab->findChildren<CVQPlotCtrl*>())
            control->setPalette(plot);

    // Bitmap 2 is "ToolbarBkgrnd.bmp". The main toolbar and the ribbon share this palette.
    const QPalette toolbar = ToolbarPalette(r.toolbar, m_file.Bitmap(2));
    Paint(frame.MainToolBar(), toolbar);
    Paint(frame.Ribbon(), toolbar);
    // A toolbar bitmap is a brush without a colour: the ribbon's category tabs would be drawn
    // black under it, so they take the tab colours instead.
    if (frame.Ribbon())
        Paint(frame.Ribbon()->Categories(), TabPalette(r.rightTab));
    if (frame.Browser())
        Paint(frame.Browser()->ToolBar(), ToolbarPalette(r.rightToolbar, QImage()));
    if (auto* menus = qobject_cast<QMenuBar*>(frame.Window().menuWidget()))
        Paint(menus, ToolbarPalette(r.menu, m_file.Bitmap(6)));
    // "CLR_DEFAULT" is the program's colour, not the splitter's behind the bar.
    QPalette status;
    // The explicit Window colour stops the status bar from inheriting the splitter palette set on
    // the window afterwards.
    status.setColor(QPalette::Window, QApplication::palette().color(QPalette::Window));
    SetRoles(status, {QPalette::Window}, r.statusBarColor);
    Paint(frame.Window().statusBar(), status);
    // Both run after the palettes above. PaintToolbarPictures must also run under a theme, so that
    // its Restore gives back icons a previous skin changed.
    PaintSkinParts(frame);
    PaintToolbarPictures(frame);
}

// The splitter (the window's own background, where the panes meet) and the time displays.
void CVQSkinMan::PaintSkinParts(CVQFrame& frame) const {
    const CVQSkinSplitter& s = m_record.splitter;
    QPalette splitter;
    SetRoles(splitter, {QPalette::Window}, s.faceColor);
    SetRoles(splitter, {QPalette::Light}, s.hiliteColor);
    SetRoles(splitter, {QPalette::Mid}, s.shadowColor);
    SetRoles(splitter, {QPalette::Shadow}, s.frameColor);
    // The palette goes on the main window itself, so children without a palette of their own
    // inherit the splitter colours.
    frame.Window().setPalette(splitter);

    // A skin colours the time displays; a theme keeps their own green on black, which reads on
    // every theme.
    const CVQSkinDownloadInfo& d = m_record.downloadInfo;
    const auto skinColor = [this](VQColorRef c) {
        // Under a theme, or for CLR_NONE or CLR_DEFAULT, an invalid QColor is passed.
        return m_type == kSkinFile && VQIsPlainColor(c) ? Color(c) : QColor();
    };
    for (CVQLedDisplay* led : frame.MainView()->findChildren<CVQLedDisplay*>()) {
        // Only the display named "RemainingTime" takes the remaining-time colour; every other LED
        // display takes the elapsed one.
        const bool remaining = led->objectName() == QLatin1String("RemainingTime");
        led->SetColors(skinColor(remaining ? d.timeRemainColor : d.timeElapsedColor),
                       skinColor(d.plotBkgrndColor));
    }
}

// The buttons' pictures of the main toolbar, the contents tree's and the browser's.
void CVQSkinMan::PaintToolbarPictures(CVQFrame& frame) {
    // The icons are restored first, so the originals recorded by the Apply calls below are the
    // program's own icons, not an earlier skin's.
    m_icons.Restore();
    if (m_type != kSkinFile)
        return;
    const CVQSkinRecord& r = m_record;
    // Each toolbar's three pictures are consecutive indices: first, first + 1 and first + 2 give
    // the normal, disabled and hot strips.
    const auto strip = [this](int first, const CVQSkinToolbar& bar) {
        CVQSkinStrip pictures;
        pictures.normal = m_file.Bitmap(first);
        pictures.disabled = m_file.Bitmap(first + 1);
        pictures.hot = m_file.Bitmap(first + 2);
        pictures.buttonWidth = bar.buttonWidth;
        pictures.buttonHeight = bar.buttonHeight;
        pictures.numButtons = bar.numButtons;
        pictures.transpColor = bar.transpColor;
        return pictures;
    };
    if (r.toolbar.useImageBmps) {
        // The commands' own pictures: the ribbon and the menus show them too.
        QList<QAction*> commands;
        // Entries equal to kCount get no action, so they take no picture in the strip.
        for (VQCommand command : CVQFrame::MainToolBarCommands())
            if (command != VQCommand::kCount)
                commands.append(frame.Commands().Action(command));
        // Indices 3 to 5 are "MainToolbar.bmp", "MainToolbarDisabled.bmp" and
        // "MainToolbarHot.bmp".
        m_icons.Apply(commands, strip(3, r.toolbar));
    }
    QDockWidget* contents = frame.Pane(CVQFrame::VQPane::kContents);
    // The first toolbar found inside the contents pane is taken as the tree's. Without the pane or
    // a toolbar, the tree gets no pictures.
    QToolBar* tree = contents ? contents->findChild<QToolBar*>() : nullptr;
    if (r.leftToolbar.useImageBmps && tree)
        m_icons.Apply(tree->actions(), strip(9, r.leftToolbar));
    // The browser's strip has no sizes of its own: square pictures as high as the strip.
    if (r.rightToolbar.useImageBmps && frame.Browser())
        m_icons.Apply(frame.Browser()->ToolBar()->actions(), strip(12, CVQSkinToolbar{}));
}
