// Names for screen readers.
#include "desktop/shell/accessible_names.h"

#include "desktop/resources/string_ids.h"
#include "desktop/shell/ui_text.h"

#include <QRegularExpression>
#include <QToolBar>
#include <QToolButton>

namespace vq {

void NameControl(QWidget* control, const QString& caption) {
    static const QRegularExpression padding(QStringLiteral("\\s+:"));
    static const QRegularExpression accelerator(QStringLiteral("&(.)"));
    QString name = caption;
    name.replace(accelerator, QStringLiteral("\\1")); // "&&" stays one "&"
    control->setAccessibleName(name.replace(padding, QStringLiteral(":")).trimmed());
}

void NameOverflowButton(QToolBar* bar) {
    // Qt's own name for the button the tool bar makes itself.
    if (auto* more = bar->findChild<QToolButton*>(QStringLiteral("qt_toolbar_ext_button")))
        more->setAccessibleName(UiText(IDS_MORE_COMMANDS));
}

} // namespace vq
