// A category of the ribbon: its panels side by side. When the width does not hold every panel
// with large buttons, panels turn compact from the right (the last panels are the least used)
// until the row fits, so that every caption reads in full; they turn large again as the window
// widens. Captions change length with the language, so the row is fitted again after a switch.
#pragma once

#include <QWidget>
#include <vector>

class CVQRibbonPanel;

class CVQRibbonPage : public QWidget {
    Q_OBJECT

public:
    CVQRibbonPage(const std::vector<CVQRibbonPanel*>& panels, QWidget* parent);

    const std::vector<CVQRibbonPanel*>& Panels() const { return m_panels; }
    // The width the row needs in the panels' present forms.
    int NeededWidth() const;
    // The least width that shows every caption in full: all panels in their compact forms.
    int CompactWidth();
    // The page needs no more than its panels in their compact forms.
    QSize minimumSizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void Fit(int width);
    void FitLater();

    std::vector<CVQRibbonPanel*> m_panels;
    bool m_fitting = false;
};
