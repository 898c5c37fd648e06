// The dialog "Select Mobile Device": which kind of device the viewer goes to.
#pragma once

#include <QDialog>

class QRadioButton;

class CVQSelectDeviceDlg : public QDialog {
    Q_OBJECT

public:
    explicit CVQSelectDeviceDlg(QWidget* parent = nullptr);

    // Smartphone only when its button is selected and the Pocket PC button is not.
    bool SmartphoneChosen() const;

    QRadioButton* PocketPcButton() const { return m_pocketPc; }
    QRadioButton* SmartphoneButton() const { return m_smartphone; }

private:
    QRadioButton* m_pocketPc;
    QRadioButton* m_smartphone;
};
