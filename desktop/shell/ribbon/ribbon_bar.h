// The ribbon: the application button with its menu, and the categories "Home", "Advanced" and
// "Download", each a row of captioned panels of the command table's buttons. The "Download"
// category's fields edit the open project's settings directly. Alt or F10 shows its key tips, the
// path to every command without a mouse.
#pragma once

#include "desktop/model/command_table.h"
#include "desktop/shell/ribbon/key_tips.h"
#include "desktop/shell/ribbon/menu_button.h"

#include <QWidget>
#include <vector>

class CVQFrame;
class CVQCommandSet;
class CVQProjectHost;
class QSlider;
class QStackedWidget;
class QTabBar;
class QToolButton;
class CVQRibbonField;
class CVQRibbonPanel;

class CVQRibbonBar : public QWidget, public CVQKeyTipTargets {
    Q_OBJECT

public:
    CVQRibbonBar(CVQCommandSet& commands, CVQProjectHost& host, CVQFrame& frame,
                 QWidget* parent = nullptr);

    // The fields show the open project's values (and are disabled without one).
    void ProjectChanged();
    // Minimized, only the category names show ("Maximize Browser").
    void SetMinimized(bool minimized);
    bool IsMinimized() const;
    int SpeedLevel() const;
    // The least width at which every category shows its captions in full.
    int NeededWidth() const;
    QWidget& Bar() override { return *this; }
    QTabBar* Categories() const override { return m_tabs; }
    CVQMenuButton* MainButton() const override { return m_mainButton; }
    const std::vector<CVQRibbonField*>& Fields() const { return m_fields; }
    QSlider* SpeedSlider() const { return m_speed; }
    // The caption bar's menus (theme, language).
    const std::vector<CVQMenuButton*>& CaptionButtons() const override { return m_captionButtons; }
    QWidget* CurrentPage() const override;
    // Selects a category, opening a minimized ribbon as a click on it does.
    void ShowCategory(int index) override;
    CVQKeyTips& KeyTips() const { return *m_keyTips; }

private:
    QWidget* HomePage();
    QWidget* AdvancedPage();
    QWidget* DownloadPage();
    CVQRibbonPanel* Panel(const QString& caption, QWidget* content);
    CVQRibbonPanel* ButtonPanel(int captionId, std::initializer_list<VQCommand> commands);
    void BuildMainMenu();

    CVQCommandSet& m_commands;
    CVQProjectHost& m_host;
    CVQFrame& m_frame;
    CVQMenuButton* m_mainButton;
    QTabBar* m_tabs;
    QStackedWidget* m_pages;
    QSlider* m_speed = nullptr;
    std::vector<CVQRibbonField*> m_fields;
    std::vector<CVQMenuButton*> m_captionButtons;
    CVQKeyTips* m_keyTips = nullptr;
};
