// Template files in the window: "Save As" with the template type, and the templates the
// Options dialog offers.
#pragma once

#include <QString>

class QWidget;
struct CVQPrjSettings;
struct CVQProgramOptions;

namespace vq {

// Whether the path names a template (".vqt").
bool IsTemplatePath(const QString& path);

// Writes the settings as a template (".vqt" added when the name has no extension); says
// "Cannot create the file" when it cannot. The written file heads the options' template list.
bool SaveTemplate(QWidget* parent, const CVQPrjSettings& settings, const QString& path,
                  CVQProgramOptions& options);

// Puts a template at the head of the options' template list (ten at most), when they keep one.
void RememberTemplate(CVQProgramOptions& options, const QString& path);

} // namespace vq
