// The window's side of the program's one text lookup: the string table's texts as Qt strings.
#pragma once

#include <QString>
#include <QStringList>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace vq {

// The text of an identifier (the language file's, else the built-in one).
QString UiText(int id);
// The text as a printf format with one string argument.
QString UiFormat(int id, const QString& arg);
// A command prompt "status text\ntooltip": its status text and its tooltip.
QString PromptStatus(int promptId);
QString PromptTooltip(int promptId);

// A line of text asked in a small dialog with the program's OK and Cancel; none when cancelled.
std::optional<QString> AskText(QWidget* parent, int titleId, int promptId, bool password = false);

// The options' lists of texts and the widgets' lists.
QStringList ToQStringList(const std::vector<std::string>& list);
std::vector<std::string> ToStdStrings(const QStringList& list);

} // namespace vq
