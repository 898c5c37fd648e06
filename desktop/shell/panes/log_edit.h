// The text box of the Log File pane: the project's log, read-only, at most 30720 characters.
#pragma once

#include <QPlainTextEdit>

class CVQLogEdit : public QPlainTextEdit {
    Q_OBJECT

public:
    static constexpr int kMaxChars = 30720;

    explicit CVQLogEdit(QWidget* parent = nullptr);

    // The whole log as loaded; a text longer than the box holds is not shown.
    void SetLogText(const QString& text);
    // A new line; dropped from the box (not from the file) when the box would overflow.
    void AppendLine(const QString& line);
};
