// The addresses a user already keeps elsewhere, read into one tree of folders and links for the
// "Import" dialog: the bookmarks of the browsers of this computer (Firefox profiles, Chromium
// and Google Chrome), folders of link files (".URL", ".desktop") and bookmark HTML files.
//
// Every source is a file of someone else's program, so each reader takes hostile input: a file
// larger than kMaxFileBytes is refused, folders deeper than kMaxDepth are read into the deepest
// one, and no more than kMaxItems entries are taken. A source that cannot be read gives an
// error text and an empty tree, never a crash.
#pragma once

#include "desktop/shell/import/bkm_item.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Where the ">>" button takes the address from.
enum class VQBkmSource { kBrowsers, kLinkFiles, kLocalFile };

class CVQBkmark : public CVQBkmLimits {
public:
    // A browser profile that holds bookmarks: its title in the tree ("Firefox - default"), and
    // the file its bookmarks are read from.
    struct Profile {
        enum class Kind { kPlaces, kBookmarkHtml, kChromiumJson };
        std::string title;
        std::string path;
        Kind kind = Kind::kPlaces;
    };

    // The profiles of the browsers in home: Firefox's from profiles.ini (its places database,
    // else its bookmarks.html), then Chromium's and Google Chrome's "Bookmarks" files.
    static std::vector<Profile> FindProfiles(const std::string& home);
    // The folders where a user keeps link files: the desktop folder, "Favorites" and "Links"
    // of home, those that exist.
    static std::vector<std::string> LinkFolders(const std::string& home);

    // Every profile as a folder of its own; an error only when no profile was found.
    static CVQBkmResult ReadBrowsers(const std::string& home);
    // Every link folder as a folder of its own; an error only when there is none.
    static CVQBkmResult ReadLinkFiles(const std::string& home);
    static CVQBkmResult ReadProfile(const Profile& profile);

    // The bookmark HTML format, line by line (see the .cpp for the rules).
    static CVQBkmResult ReadBookmarkHtml(std::string_view text);
    static CVQBkmResult ReadBookmarkHtmlFile(const std::string& path);
    // A Chromium "Bookmarks" file: the folders under "roots".
    static CVQBkmResult ReadChromiumJson(std::string_view text);
    static CVQBkmResult ReadChromiumJsonFile(const std::string& path);
    // A folder tree of ".URL" and ".desktop" files; sub-folders become folders.
    static CVQBkmResult ReadLinkFolder(const std::string& folder);
    // The address of an Internet shortcut (".URL": "URL=" of "[InternetShortcut]") or a
    // desktop entry of the type "Link" ("URL=" of "[Desktop Entry]"); empty when it has none.
    static std::string LinkFileAddress(std::string_view text, bool desktopEntry);

    // The whole file, or an error text (missing, unreadable, larger than kMaxFileBytes).
    static bool ReadWholeFile(const std::string& path, std::string& text, std::string& error);
};
