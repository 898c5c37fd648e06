// The window's text lookup over the string table.
#include "desktop/shell/ui_text.h"

#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"

#include <QInputDialog>

namespace vq {

QString UiText(int id) {
    return QString::fromStdString(VQText(id));
}

QString UiFormat(int id, const QString& arg) {
    // The std::string is kept in a local so that the c_str() pointer stays valid for the whole
    // VQFormat call.
    const std::string bytes = arg.toStdString();
    return QString::fromStdString(VQFormat(id, bytes.c_str()));
}

QString PromptStatus(int promptId) {
    // The text before the first newline, or the whole text when there is no newline.
    return UiText(promptId).section(QLatin1Char('\n'), 0, 0);
}

// For example, "Start\nStart the download" gives the tooltip "Start the download". With no
// newline, or nothing after it, the tooltip is the whole prompt.
QString PromptTooltip(int promptId) {
    const QString prompt = UiText(promptId);
    const QString tip = prompt.section(QLatin1Char('\n'), 1);
    return tip.isEmpty() ? prompt : tip;
}

std::optional<QString> AskText(QWidget* parent, int titleId, int promptId, bool password) {
    QInputDialog dialog(parent);
    dialog.setWindowTitle(UiText(titleId));
    dialog.setLabelText(UiText(promptId));
    dialog.setTextEchoMode(password ? QLineEdit::Password : QLineEdit::Normal);
    dialog.setOkButtonText(UiText(IDS_BUTTON_OK));
    dialog.setCancelButtonText(UiText(IDS_BUTTON_CANCEL));
    // Anything but Accepted, including closing the window, gives nullopt. Accepted empty text
    // gives an empty string, not nullopt.
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialog.textValue();
}

QStringList ToQStringList(const std::vector<std::string>& list) {
    QStringList result;
    for (const std::string& text : list)
        result << QString::fromStdString(text);
    return result;
}

std::vector<std::string> ToStdStrings(const QStringList& list) {
    std::vector<std::string> result;
    for (const QString& text : list)
        result.push_back(text.toStdString());
    return result;
}

} // namespace vq
