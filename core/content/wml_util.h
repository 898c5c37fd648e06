// WML decks: recognised, their links collected for the download and rewritten for offline
// browsing. A deck is read as an XML document and changed through it, never scanned as text.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class CVQDoc;

class CVQWmlUtil {
public:
    // The file loads as XML and its first element is "wml" (ignoring case).
    static bool IsWml(const std::string& path);

    // Appends the value of every link attribute of the deck ("href" of "go" and "a", "src" of
    // "img"; empty values too) to links, in document order. With rewrite each of them is
    // replaced by its converted document link against baseDir, and a deck that changed is
    // saved over its file with the file's times. False when the file is not a deck.
    static bool ExtractWml(const std::string& path, std::vector<std::string>& links,
                           std::string_view baseDir, const CVQDoc& doc, bool rewrite);

    // Writes the deck with every link attribute converted to outPath, also when it holds no
    // link. False when the file is not a deck or outPath cannot be written.
    static bool RewriteWmlLinks(const std::string& path, const std::string& outPath,
                                std::string_view baseDir, const CVQDoc& doc);
};
