// The Log File pane's text box.
#include "desktop/shell/panes/log_edit.h"

#include <QFontDatabase>

CVQLogEdit::CVQLogEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setReadOnly(true);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    QFont font = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    font.setPointSize(10);
    setFont(font);
}

void CVQLogEdit::SetLogText(const QString& text) {
    setPlainText(text.size() > kMaxChars ? QString() : text);
    moveCursor(QTextCursor::End);
}

void CVQLogEdit::AppendLine(const QString& line) {
    // The document holds its lines without their ends; each line takes one more character.
    const int length = document()->characterCount();
    if (length + line.size() + 1 > kMaxChars)
        return;
    appendPlainText(line);
    ensureCursorVisible();
}
