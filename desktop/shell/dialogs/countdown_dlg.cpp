// The countdown dialog.
#include "desktop/shell/dialogs/countdown_dlg.h"

#include "core/resources/string_ids.h"
#include "desktop/shell/dialogs/dialog_buttons.h"
#include "desktop/shell/ui_text.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QProgressBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {
// The timer fires every 1000 / 10 = 100 ms, and m_ticks counts those tenths of a second.
constexpr int kTicksPerSecond = 10;
}

CVQCountdownDlg::CVQCountdownDlg(int seconds, const QString& text, QWidget* parent)
    : QDialog(parent), m_text(text), m_label(new QLabel(this)), m_bar(new QProgressBar(this)),
      m_timer(new QTimer(this)), m_seconds(std::max(seconds, 0)) {
    setWindowTitle(vq::UiText(IDS_PROGRAM_NAME));
    m_bar->setRange(0, m_seconds);
    m_bar->setTextVisible(false);
    QDialogButtonBox* buttons = vq::OkCancelButtons(this);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(m_label);
    layout->addWidget(m_bar);
    layout->addWidget(buttons);
    setMinimumWidth(360);
    ShowText();
    connect(m_timer, &QTimer::timeout, this, &CVQCountdownDlg::Tick);
    m_timer->start(1000 / kTicksPerSecond);
}

int CVQCountdownDlg::SecondsLeft() const {
    // Whole seconds only count once they have fully passed. For example, 5 seconds and 23 ticks
    // give 5 - 23 / 10 = 3 left.
    return m_seconds - m_ticks / kTicksPerSecond;
}

void CVQCountdownDlg::ShowText() {
    QString text = m_text;
    // Every "%d" in the text is replaced, not only the first.
    text.replace(QStringLiteral("%d"), QString::number(SecondsLeft()));
    m_label->setText(text);
    // The bar fills as time passes: with 5 seconds and 3 left it stands at 2 of the range 0..5.
    m_bar->setValue(m_seconds - SecondsLeft());
}

void CVQCountdownDlg::Tick() {
    // The withdrawal check comes before the count, so it wins even on the tick that would end it.
    // m_wasWithdrawn lets the caller tell this reject from the user's Cancel.
    if (m_withdrawn && m_withdrawn()) {
        m_wasWithdrawn = true;
        reject();
        return;
    }
    ++m_ticks;
    // The label and bar are redrawn only on whole-second ticks, every tenth call.
    if (m_ticks % kTicksPerSecond == 0)
        ShowText();
    // With 5 seconds this is reached on tick 50, and the dialog ends as OK.
    if (SecondsLeft() <= 0)
        accept();
}
