// The About box: logo, program title, version; it covers the main window.
#pragma once

#include <QDialog>

class CVQSoftKeyBar;
class CVQViewerPlatform;
class QPushButton;

class CVQAboutDlg : public QDialog {
    Q_OBJECT

public:
    CVQAboutDlg(const CVQViewerPlatform& platform, QWidget* parent);

    // "Done" at the top (not on Smartphone) and the soft key "OK" (Smartphone and platform 4);
    // either may be missing.
    QPushButton* DoneButton() const { return m_done; }
    CVQSoftKeyBar* SoftKeys() const { return m_softKeys; }

private:
    QPushButton* m_done = nullptr;
    CVQSoftKeyBar* m_softKeys = nullptr;
};
