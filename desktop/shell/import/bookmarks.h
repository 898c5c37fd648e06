// The addresses a user already keeps elsewhere, read into one tree of folders and links for the
// "Import" dialog: the bookmarks of the browsers of this computer (Firefox profiles, Chromium
// and Google Chrome), folders of link files (".URL", ".desktop") and bookmark HTML files.
//
// Every source is a file of someone else's program, so each reader takes hostile input: a file
// larger than kMaxFileBytes is refused, folders deeper than kMaxDepth are read into the deepest
// one, and no more than kMaxItems entries are taken. A source that cannot be read gives an
// error text and an empty tree, never a crash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// A folder (with children) or a link (with an address).
struct CVQBkmItem {
    std::string title;
    std::string address;
    bool folder = false;
    std::vector<CVQBkmItem> children;

    std::size_t LinkCount() const;
};

inline CVQBkmItem Folder(std::string title = {}) {
    CVQBkmItem folder;
    folder.title = std::move(title);
    folder.folder = true;
    return folder;
}

// What a reader made of its source: the tree, and an error text when nothing could be read.
struct CVQBkmResult {
    CVQBkmItem root = Folder();
    std::string error;

    bool Ok() const { return error.empty(); }
};

// Where the ">>" button takes the address from.
enum class VQBkmSource { kBrowsers, kLinkFiles, kLocalFile };

class CVQBkmark {
public:
    static constexpr std::size_t kMaxTitle = 50; // characters
    static constexpr std::size_t kMaxDepth = 64;
    static constexpr std::size_t kMaxItems = 100000;
    static constexpr std::uintmax_t kMaxFileBytes = 64 * 1024 * 1024;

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

    // A link's title as the tree shows it: cut to kMaxTitle characters, the address when empty.
    static std::string LinkTitle(std::string_view title, std::string_view address);
    // The first count characters of a UTF-8 text, never cutting inside a character.
    static std::string CutCharacters(std::string_view text, std::size_t count);
    // The whole file, or an error text (missing, unreadable, larger than kMaxFileBytes).
    static bool ReadWholeFile(const std::string& path, std::string& text, std::string& error);
};
