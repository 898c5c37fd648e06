// Browses a stored copy of a site the way a browser would, without any code of the program:
// every page, style sheet and WML deck under a folder is read, each link in them is resolved as
// a browser resolves a reference in a local file, and the links that lead nowhere are reported.
// A Flash movie that a page shows is read too: the addresses among its strings count from the
// page's folder, as a player resolves them.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

struct CVQOfflineProblem {
    enum Kind {
        MissingFile, // a link to a local file that is not there
        LeftOnline,  // a link to the server for a file the copy holds
    };
    Kind kind;
    std::string page;   // the stored file that holds the link
    std::string link;   // as written there
    std::string target; // the local path it names, or the address
};

struct CVQOfflineCheck {
    // The local file that an address of the server is stored in, none when the copy does not
    // hold it. Without it, links to servers are not looked at.
    std::function<std::optional<std::string>(std::string_view address)> storedFileOf;
    // Extensions (lower case, without the dot) of the files that are read.
    std::vector<std::string> pageExtensions = {"htm", "html", "shtml", "css", "wml"};

    struct Totals {
        std::size_t files = 0;       // pages and style sheets read
        std::size_t movies = 0;      // movies read
        std::size_t localLinks = 0;  // links to local files, found or not
        std::size_t onlineLinks = 0; // links to servers
    };

    // The problems of the copy under folder.
    std::vector<CVQOfflineProblem> Run(const std::string& folder, Totals* totals = nullptr) const;

private:
    // One link of file, resolved from folder (or against base when that is an address); a
    // movie it leads to is noted in movies with folder.
    void CheckLink(const std::string& file, const std::filesystem::path& folder,
                   const std::string& link, const std::string& base, Totals& counted,
                   std::vector<CVQOfflineProblem>& problems,
                   std::map<std::string, std::string>* movies) const;
};

// The links an HTML page or a style sheet holds as a browser would follow them: attribute values
// (href, xlink:href, src, background, lowsrc, action, data, poster and a refresh target) and the
// entries of srcset and imagesrcset outside comments and scripts, the addresses a script that
// loads pictures lazily puts in place (data-src, data-srcset), and url(...), image-set() and
// @import values; character references decoded.
std::vector<std::string> OfflineLinksOf(std::string_view text, bool styleSheet);
// The strings of a Flash movie (inflated when it is compressed) that are addresses: those with
// a scheme and those that end in "/" or in a file name with an extension.
std::vector<std::string> MovieLinksOf(std::string_view movie);
