// The password question of privacy encryption.
#include "desktop/shell/dialogs/password_dlg.h"

#include "desktop/export/privacy.h"
#include "desktop/resources/string_ids.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QInputDialog>
#include <QLineEdit>

namespace vq {

std::optional<std::string> AskPassword(QWidget* parent) {
    for (;;) {
        bool ok = false;
        const QString typed =
            QInputDialog::getText(parent, UiText(IDS_ENTER_PASSWORD), UiText(IDS_PASSWORD_PROMPT),
                                  QLineEdit::Password, QString(), &ok);
        if (!ok)
            return std::nullopt;
        std::string password = typed.toStdString();
        if (PasswordIsAscii(password))
            return password;
        MessageBox(parent, UiText(IDS_PASSWORD_NOT_ASCII), QMessageBox::Critical);
    }
}

} // namespace vq
