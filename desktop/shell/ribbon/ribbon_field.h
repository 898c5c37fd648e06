// One edit field of the ribbon's "Download" category: a caption, an optional switch and a number
// that goes to the open project's settings when the typing ends.
#pragma once

#include "desktop/model/ribbon_settings.h"

#include <QWidget>
#include <optional>

class CVQProjectHost;
class QCheckBox;
class QLineEdit;

class CVQRibbonField : public QWidget {
    Q_OBJECT

public:
    CVQRibbonField(CVQProjectHost& host, VQRibbonField field, int captionId,
                   std::optional<VQRibbonSwitch> onOff, QWidget* parent = nullptr);

    VQRibbonField Field() const { return m_field; }
    QLineEdit* Edit() const { return m_edit; }
    QCheckBox* Switch() const { return m_switch; }
    // Shows the project's values again.
    void Refresh();

private:
    void Commit();

    CVQProjectHost& m_host;
    VQRibbonField m_field;
    std::optional<VQRibbonSwitch> m_onOff;
    QCheckBox* m_switch = nullptr;
    QLineEdit* m_edit;
};
