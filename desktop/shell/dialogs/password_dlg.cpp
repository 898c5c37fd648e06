// The password question of privacy encryption.
#include "desktop/shell/dialogs/password_dlg.h"

#include "desktop/export/privacy.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

namespace vq {

std::optional<std::string> AskPassword(QWidget* parent) {
    for (;;) {
        const std::optional<QString> typed =
            AskText(parent, IDS_ENTER_PASSWORD, IDS_PASSWORD_PROMPT, true);
        if (!typed)
            return std::nullopt;
        std::string password = typed->toStdString();
        if (PasswordIsAscii(password))
            return password;
        MessageBox(parent, UiText(IDS_PASSWORD_NOT_ASCII), QMessageBox::Critical);
    }
}

} // namespace vq
