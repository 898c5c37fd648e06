// The password question of privacy encryption.
#include "desktop/shell/dialogs/password_dlg.h"

#include "core/export/privacy.h"
#include "core/resources/string_ids.h"
#include "core/resources/string_table.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

namespace vq {

namespace {

// The terminal refuses the same passwords: one that cannot be typed again, none at all, or a
// whole file's worth pasted by mistake.
QString Refusal(const std::string& password) {
    if (password.size() > kPasswordMax)
        return QString::fromStdString(
            VQFormat(IDS_PASSWORD_TOO_LONG, static_cast<int>(kPasswordMax)));
    if (PasswordIsBlank(password))
        return UiText(IDS_PASSWORD_BLANK);
    if (!PasswordIsAscii(password))
        return UiText(IDS_PASSWORD_NOT_ASCII);
    return {};
}

} // namespace

std::optional<std::string> AskPassword(QWidget* parent) {
    for (;;) {
        const std::optional<QString> typed =
            AskText(parent, IDS_ENTER_PASSWORD, IDS_PASSWORD_PROMPT, true);
        if (!typed)
            return std::nullopt;
        std::string password = typed->toStdString();
        const QString refusal = Refusal(password);
        if (refusal.isEmpty())
            return password;
        MessageBox(parent, refusal, QMessageBox::Critical);
    }
}

} // namespace vq
