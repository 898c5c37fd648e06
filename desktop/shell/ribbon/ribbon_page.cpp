// A category of the ribbon.
#include "desktop/shell/ribbon/ribbon_page.h"

#include "desktop/shell/ribbon/ribbon_panel.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QTimer>

namespace {

QFrame* Separator(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::VLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

} // namespace

CVQRibbonPage::CVQRibbonPage(const std::vector<CVQRibbonPanel*>& panels, QWidget* parent)
    : QWidget(parent), m_panels(panels) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->setSpacing(2);
    for (CVQRibbonPanel* panel : m_panels) {
        // A separator goes only between neighbouring panels, so three panels get two separators
        // and nothing stands before the first one.
        if (panel != m_panels.front())
            layout->addWidget(Separator(this));
        panel->setParent(this);
        layout->addWidget(panel);
    }
    // The stretch takes up the spare width, so the panels keep their hinted widths and stay packed
    // at the left.
    layout->addStretch();
}

int CVQRibbonPage::NeededWidth() const {
    return layout()->sizeHint().width();
}

int CVQRibbonPage::CompactWidth() {
    for (CVQRibbonPanel* panel : m_panels)
        panel->SetCompact(true);
    // Every panel is made compact only so the row can be measured; Fit then puts back the forms
    // the present width allows, so the page looks as before once the call returns.
    const int needed = NeededWidth();
    Fit(width());
    return needed;
}

QSize CVQRibbonPage::minimumSizeHint() const {
    // The forms change with the width; the height stays that of the large buttons.
    return {0, QWidget::minimumSizeHint().height()};
}

void CVQRibbonPage::Fit(int width) {
    // The flag makes a Fit that is reached from inside a running Fit (for instance through a
    // resize caused by the panels' new sizes) return at once instead of starting over.
    if (m_fitting)
        return;
    m_fitting = true;
    for (CVQRibbonPanel* panel : m_panels)
        panel->SetCompact(false);
    // Panels turn compact from the last one backwards, and the width is measured again after each.
    // For example, at width 800 with a row needing 900, making the last panel compact may bring it
    // to 820 and the middle one to 760; the loop stops there and the first panel stays large. If
    // even all compact panels are too wide, the loop ends with every panel compact.
    for (auto panel = m_panels.rbegin(); panel != m_panels.rend() && NeededWidth() > width; ++panel)
        (*panel)->SetCompact(true);
    m_fitting = false;
}

void CVQRibbonPage::FitLater() {
    // A zero-delay timer runs the fit once control is back in the event loop, after the change
    // event has been passed on.
    QTimer::singleShot(0, this, [this] { Fit(width()); });
}

void CVQRibbonPage::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    Fit(width());
}

void CVQRibbonPage::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // A page that was hidden is fitted again to its width when it shows.
    Fit(width());
}

void CVQRibbonPage::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // New captions (another language, another font) have other widths.
    if (event->type() == QEvent::LanguageChange || event->type() == QEvent::FontChange)
        FitLater();
}
