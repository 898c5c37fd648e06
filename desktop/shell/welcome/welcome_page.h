// The welcome page: a local page written at every start from the program's resources into the
// user's program data folder ("_VQwelcome"), its texts from the program's text lookup. Its links
// "?program_options", "?project_settings", "?scheduler" and "?help" run the program's commands
// in place of a navigation: they never load anything.
#pragma once

#include "desktop/model/command_table.h"

#include <QString>
#include <QUrl>
#include <optional>

class CVQFrame;

class CVQWelcomePage {
public:
    static constexpr int kMarkers = 21;

    // "_VQwelcome" in the user's program data folder.
    static QString DefaultFolder();
    static QString PagePath(const QString& folder);
    // The page's text: the template with "<VQ_REPLACE_1>" to "<VQ_REPLACE_21>" replaced.
    static QByteArray PageText();
    // Writes "Welcome.htm" and its pictures into folder (made when missing; existing files are
    // replaced). A file that cannot be written is left out; false when the page itself was not
    // written.
    static bool Build(const QString& folder);

    // The command a navigation to target chooses when it is the page at page followed by "?"
    // and a word: the word's command, or kCount for a word that chooses none. Nothing for any
    // other address.
    static std::optional<VQCommand> LinkCommand(const QUrl& target, const QUrl& page);

    // "Home" shows the page of folder; the browser's navigations to the page's links run their
    // commands instead.
    static void Install(CVQFrame& frame, const QString& folder);
};
