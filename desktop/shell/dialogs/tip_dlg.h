// "Tip of the Day": a hint on the program's features, "Next Tip" / "Previous Tip" through the
// fixed table (wrapping round), and "Show tips at startup".
#pragma once

#include <QDialog>

class QCheckBox;
class QLabel;

class CVQTipDlg : public QDialog {
    Q_OBJECT

public:
    static constexpr int kTips = 40;

    // The first tip shown is a random one of the first 39.
    CVQTipDlg(bool showAtStartup, QWidget* parent = nullptr);

    bool ShowAtStartup() const;
    int Current() const { return m_current; }
    void Step(int delta);

private:
    void ShowTip();

    QLabel* m_text;
    QCheckBox* m_showAtStartup;
    int m_current = 0;
};
