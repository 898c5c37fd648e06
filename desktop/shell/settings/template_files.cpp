// Writing templates from the window and the list of templates used.
#include "desktop/shell/settings/template_files.h"

#include "core/project/program_options.h"
#include "core/project/project_template.h"
#include "core/resources/string_ids.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QFileInfo>
#include <algorithm>

namespace vq {

// Passes the path on to CVQTempl::IsTemplatePath.
bool IsTemplatePath(const QString& path) {
    return CVQTempl::IsTemplatePath(path.toStdString());
}

bool SaveTemplate(QWidget* parent, const CVQPrjSettings& settings, const QString& path,
                  CVQProgramOptions& options) {
    QString target = path;
    // Only a name with no extension gets ".vqt". A name with any other extension is written as
    // typed.
    if (QFileInfo(target).suffix().isEmpty())
        target += QStringLiteral(".vqt");
    if (!CVQTempl::Write(target.toStdString(), settings)) {
        vq::MessageBox(parent, vq::UiFormat(IDS_CANNOT_CREATE_FILE, target), QMessageBox::Critical);
        return false;
    }
    // The template list is updated only after the write has succeeded.
    RememberTemplate(options, target);
    return true;
}

void RememberTemplate(CVQProgramOptions& options, const QString& path) {
    // Nothing is recorded when the options do not keep template names.
    if (!options.remTemplateFileNames)
        return;
    const std::string name = QFileInfo(path).absoluteFilePath().toStdString();
    std::vector<std::string>& list = options.templateFileList;
    // The absolute path is removed wherever it is, then inserted first, so a path appears at most
    // once and the newest is at the head.
    list.erase(std::remove(list.begin(), list.end(), name), list.end());
    list.insert(list.begin(), name);
    // The oldest entries past kHistoryEntries are dropped.
    if (list.size() > CVQProgramOptions::kHistoryEntries)
        list.resize(CVQProgramOptions::kHistoryEntries);
}

} // namespace vq
