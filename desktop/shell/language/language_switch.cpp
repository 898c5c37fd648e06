// Loading the chosen language and changing the windows' texts to it.
#include "desktop/shell/language/language_switch.h"

#include "core/project/program_options.h"
#include "core/resources/language_file.h"
#include "core/resources/language_texts.h"
#include "core/resources/string_table.h"
#include "desktop/model/language_list.h"
#include "desktop/shell/language/language_fonts.h"
#include "desktop/shell/language/retranslator.h"
#include "desktop/shell/message_box.h"
#include "desktop/shell/ui_text.h"

#include <QHash>
#include <QWidget>

namespace {

// The loaded language for the whole process; CurrentLanguage hands out shared owners, so a caller
// keeps a language alive after a switch.
std::shared_ptr<const CVQLng>& Current() {
    static std::shared_ptr<const CVQLng> language;
    return language;
}

// Loads the chosen file; the path (or the name) of a file that cannot be loaded, else nullopt.
std::optional<std::string> Install(const CVQProgramOptions& options) {
    // The previous language is dropped first, so a failed load leaves the built-in texts in use
    // and not the old language.
    Current().reset();
    vq::UseLanguage(nullptr);
    if (!options.useLngFile || options.lngFile.empty())
        return std::nullopt;
    const std::string path = vq::LanguageFilePath(options.lngFile);
    auto language = std::make_shared<CVQLng>();
    // The name itself is reported when no path was found for it, else the path that failed to
    // load.
    if (path.empty() || !language->Load(path))
        return path.empty() ? options.lngFile : path;
    // UseLanguage gets a raw pointer, and Current() keeps the ownership.
    vq::UseLanguage(language.get());
    Current() = std::move(language);
    return std::nullopt;
}

// The language's texts and fonts, or the built-in ones when the chosen file cannot be loaded.
std::optional<std::string> InstallWithFonts(const CVQProgramOptions& options) {
    std::optional<std::string> failed = Install(options);
    // After a failure Current() is null, so the program's own fonts come back.
    vq::ApplyLanguageFonts(Current().get());
    return failed;
}

void ReportFailure(const std::string& path, QWidget* parent) {
    vq::MessageBox(parent, vq::UiFormat(IDS_CANNOT_OPEN_FILE, QString::fromStdString(path)),
                   QMessageBox::Critical);
}

QHash<int, QString> AllTexts() {
    QHash<int, QString> texts;
    for (int id : VQStringIds())
        texts.insert(id, vq::UiText(id));
    return texts;
}

} // namespace

namespace vq {

// Loads the language without retranslating any windows; false when the chosen file could not be
// loaded.
bool LoadLanguage(const CVQProgramOptions& options, QWidget* parent) {
    const std::optional<std::string> failed = InstallWithFonts(options);
    if (failed)
        ReportFailure(*failed, parent);
    return !failed;
}

bool SwitchLanguage(const CVQProgramOptions& options, QWidget* parent) {
    // Every text is taken before and after the change, so the retranslator can match each window's
    // old text by id and set the new one.
    const QHash<int, QString> before = AllTexts();
    const std::optional<std::string> failed = InstallWithFonts(options);
    const QHash<int, QString> after = AllTexts();
    const CVQRetranslator retranslator([&before](int id) { return before.value(id); },
                                       [&after](int id) { return after.value(id); });
    retranslator.RetranslateAll();
    if (failed)
        ReportFailure(*failed, parent);
    return !failed;
}

std::shared_ptr<const CVQLng> CurrentLanguage() {
    return Current();
}

} // namespace vq
