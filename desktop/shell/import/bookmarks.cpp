#include "desktop/shell/import/bookmarks.h"

#include "core/address/text_util.h"
#include "core/resources/string_table.h"
#include "desktop/shell/import/places_reader.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// Link files are a few lines; anything larger is not one.
constexpr std::uintmax_t kMaxLinkFileBytes = 64 * 1024;

// The few references bookmark files write in titles and addresses.
std::string DecodeReferences(std::string_view text) {
    static constexpr std::pair<std::string_view, char> kReferences[] = {
        {"&amp;", '&'},  {"&lt;", '<'},   {"&gt;", '>'},
        {"&quot;", '"'}, {"&#39;", '\''}, {"&#x27;", '\''}};
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (const auto& [reference, c] : kReferences) {
                if (text.substr(i).starts_with(reference)) {
                    out += c;
                    i += reference.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// The text between the end of from (searched at or after start) and until; up to the end of
// the line when until is missing.
std::string_view Between(std::string_view line, std::size_t start, std::string_view until) {
    const std::size_t end = line.find(until, start);
    return line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start);
}

// Adds items to a tree while keeping the bounds of the reader: at most kMaxItems entries and
// kMaxDepth levels; deeper folders are read into the deepest one.
class CVQTreeBuilder {
public:
    explicit CVQTreeBuilder(CVQBkmItem& root) { m_open.push_back(&root); }

    bool Full() const { return m_count >= CVQBkmark::kMaxItems; }
    void AddLink(std::string_view title, std::string_view address) {
        if (Full())
            return;
        ++m_count;
        m_open.back()->children.push_back(
            {CVQBkmark::LinkTitle(title, address), std::string(address), false, {}});
    }
    // An empty name becomes "Folder (n)", numbered in order through the whole import.
    void OpenFolder(std::string_view name) {
        if (Full() || m_open.size() > CVQBkmark::kMaxDepth) {
            m_open.push_back(m_open.back()); // closed again by the matching close
            return;
        }
        ++m_count;
        std::string title =
            name.empty() ? VQFormat(IDS_BKM_FOLDER, ++m_unnamed) : std::string(name);
        // The parent gets no further child while this folder is open, so the pointer stays.
        CVQBkmItem& folder = m_open.back()->children.emplace_back();
        folder.title = std::move(title);
        folder.folder = true;
        m_open.push_back(&folder);
    }
    void CloseFolder() {
        if (m_open.size() > 1)
            m_open.pop_back();
    }
    std::size_t Depth() const { return m_open.size(); }

private:
    std::vector<CVQBkmItem*> m_open;
    std::size_t m_count = 0;
    unsigned m_unnamed = 0;
};

// Calls each(line) for every line of text, trimmed, until it returns false.
template <typename Each> void ForEachLine(std::string_view text, Each each) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos)
            end = text.size();
        if (!each(vq::TrimBlanks(text.substr(start, end - start))))
            return;
        start = end + 1;
    }
}

// Calls each(section, number, key, value) for every "key=value" line of an INI text (link files,
// desktop entries, profiles.ini), with the name of the section it stands in and that section's
// running number; lines before the first section are passed over.
template <typename Each> void ForEachIniValue(std::string_view text, Each each) {
    std::string_view section;
    std::size_t number = 0;
    ForEachLine(text, [&](std::string_view line) {
        if (line.starts_with('[') && line.ends_with(']')) {
            section = line.substr(1, line.size() - 2);
            ++number;
        } else if (const std::size_t equals = line.find('=');
                   number > 0 && equals != std::string_view::npos) {
            each(section, number, vq::TrimBlanks(line.substr(0, equals)),
                 vq::TrimBlanks(line.substr(equals + 1)));
        }
        return true;
    });
}

// A link file or a folder names file: small, else not one.
std::string ReadSmallFile(const fs::path& path) {
    std::error_code ec;
    if (fs::file_size(path, ec) > kMaxLinkFileBytes || ec)
        return {};
    std::string text;
    std::string error;
    CVQBkmark::ReadWholeFile(path.string(), text, error);
    return text;
}

// A file read whole and handed to read; the file's name in the error of a text it refuses.
CVQBkmResult ReadFileWith(const std::string& path, CVQBkmResult (*read)(std::string_view)) {
    std::string text;
    CVQBkmResult result;
    if (!CVQBkmark::ReadWholeFile(path, text, result.error))
        return result;
    result = read(text);
    if (!result.Ok())
        result.error = VQFormat(IDS_BKM_NOT_BOOKMARKS, path.c_str());
    return result;
}

std::string Lower(std::string_view text) {
    return vq::ToLowerAscii(text);
}

std::string FileName(const fs::path& path) {
    return path.filename().string();
}

} // namespace

bool CVQBkmark::ReadWholeFile(const std::string& path, std::string& text, std::string& error) {
    std::error_code ec;
    const std::uintmax_t size = fs::file_size(path, ec);
    if (ec || !fs::is_regular_file(path, ec)) {
        error = VQFormat(IDS_BKM_CANNOT_READ, path.c_str());
        return false;
    }
    if (size > kMaxFileBytes) {
        error = VQFormat(IDS_BKM_TOO_LARGE, path.c_str());
        return false;
    }
    std::ifstream in(path, std::ios::binary);
    text.assign(static_cast<std::size_t>(size), '\0');
    if (!in || !in.read(text.data(), static_cast<std::streamsize>(size))) {
        error = VQFormat(IDS_BKM_CANNOT_READ, path.c_str());
        return false;
    }
    return true;
}

// Line by line, each line trimmed: lines before the first "<DL><p>" are skipped; "</DL><p"
// closes the current folder, "<DT><H3" opens one and "<DT><A" is a link; "<H1>" names the root.
CVQBkmResult CVQBkmark::ReadBookmarkHtml(std::string_view text) {
    CVQBkmResult result;
    CVQTreeBuilder tree(result.root);
    std::string rootName;
    bool started = false;
    ForEachLine(text, [&](std::string_view line) {
        if (rootName.empty()) {
            if (const std::size_t h1 = line.find("<H1>"); h1 != std::string_view::npos)
                rootName = DecodeReferences(Between(line, h1 + 4, "</H1>"));
        }
        if (!started) {
            started = line.find("<DL><p>") != std::string_view::npos;
            return true;
        }
        if (line.find("</DL><p") != std::string_view::npos) {
            tree.CloseFolder();
        } else if (const std::size_t h3 = line.find("<DT><H3"); h3 != std::string_view::npos) {
            const std::size_t gt = line.find('>', h3 + 7);
            tree.OpenFolder(gt == std::string_view::npos
                                ? std::string()
                                : DecodeReferences(Between(line, gt + 1, "</H3>")));
        } else if (const std::size_t a = line.find("<DT><A"); a != std::string_view::npos) {
            const std::size_t href = line.find("HREF=", a);
            const std::size_t open = href == std::string_view::npos ? href : line.find('"', href);
            if (open == std::string_view::npos)
                return true;
            const std::size_t close = line.find('"', open + 1);
            const std::string address = DecodeReferences(Between(line, open + 1, "\""));
            const std::size_t gt = close == std::string_view::npos ? close : line.find('>', close);
            const std::string title = gt == std::string_view::npos
                                          ? std::string()
                                          : DecodeReferences(Between(line, gt + 1, "</A>"));
            tree.AddLink(title, address);
        }
        return !tree.Full();
    });
    result.root.title = rootName.empty() ? VQText(IDS_BKM_ROOT_FOLDER) : rootName;
    if (!started)
        result.error = VQFormat(IDS_BKM_NOT_BOOKMARKS, "");
    return result;
}

CVQBkmResult CVQBkmark::ReadBookmarkHtmlFile(const std::string& path) {
    return ReadFileWith(path, &ReadBookmarkHtml);
}

namespace {

// One node of a Chromium bookmark file: {"type": "url", "name", "url"} or
// {"type": "folder", "name", "children": [...]}; anything else is passed over.
void AddJsonNode(CVQTreeBuilder& tree, const QJsonObject& node) {
    const QString type = node.value(QLatin1String("type")).toString();
    const std::string name = node.value(QLatin1String("name")).toString().toStdString();
    if (type == QLatin1String("url")) {
        const std::string url = node.value(QLatin1String("url")).toString().toStdString();
        if (!url.empty())
            tree.AddLink(name, url);
    } else if (type == QLatin1String("folder")) {
        tree.OpenFolder(name);
        for (const QJsonValue child : node.value(QLatin1String("children")).toArray())
            if (child.isObject() && !tree.Full())
                AddJsonNode(tree, child.toObject());
        tree.CloseFolder();
    }
}

} // namespace

// Qt's reader refuses documents nested deeper than its limit, which bounds the walk too.
CVQBkmResult CVQBkmark::ReadChromiumJson(std::string_view text) {
    CVQBkmResult result;
    result.root.title = VQText(IDS_BKM_ROOT_FOLDER);
    const QJsonDocument document = QJsonDocument::fromJson(
        QByteArray::fromRawData(text.data(), static_cast<qsizetype>(text.size())));
    const QJsonValue roots = document.object().value(QLatin1String("roots"));
    if (!roots.isObject()) {
        result.error = VQFormat(IDS_BKM_NOT_BOOKMARKS, "");
        return result;
    }
    CVQTreeBuilder tree(result.root);
    const QJsonObject object = roots.toObject();
    // The bar first, as the browser shows it; then the rest in the file's order.
    const QStringList known = {QStringLiteral("bookmark_bar"), QStringLiteral("other"),
                               QStringLiteral("synced")};
    QStringList keys = known;
    for (const QString& key : object.keys())
        if (!known.contains(key))
            keys << key;
    for (const QString& key : keys)
        if (const QJsonValue root = object.value(key); root.isObject())
            AddJsonNode(tree, root.toObject());
    return result;
}

CVQBkmResult CVQBkmark::ReadChromiumJsonFile(const std::string& path) {
    return ReadFileWith(path, &ReadChromiumJson);
}

std::string CVQBkmark::LinkFileAddress(std::string_view text, bool desktopEntry) {
    const std::string_view wanted = desktopEntry ? "desktop entry" : "internetshortcut";
    bool isLink = !desktopEntry;
    std::string address;
    ForEachIniValue(text, [&](std::string_view section, std::size_t, std::string_view key,
                              std::string_view value) {
        if (Lower(section) != wanted)
            return;
        if (Lower(key) == "url" && address.empty())
            address = value;
        else if (desktopEntry && key == "Type")
            isLink = value == "Link";
    });
    return isLink ? address : std::string();
}

namespace {

// The "Name=" of a desktop entry, else the file name without ".desktop".
std::string DesktopEntryName(std::string_view text, const fs::path& path) {
    std::string name;
    ForEachIniValue(text, [&](std::string_view section, std::size_t, std::string_view key,
                              std::string_view value) {
        if (section == "Desktop Entry" && key == "Name" && name.empty())
            name = value;
    });
    return name.empty() ? path.stem().string() : name;
}

// Sub-folders (not links to folders, which may lead in a circle) become folders, in name order.
void WalkLinkFolder(CVQTreeBuilder& tree, const fs::path& folder) {
    std::error_code ec;
    std::vector<fs::directory_entry> entries;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        entries.push_back(*it);
    std::sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.path().filename() < b.path().filename();
    });
    for (const fs::directory_entry& entry : entries) {
        if (tree.Full())
            return;
        const fs::path& path = entry.path();
        if (entry.is_directory(ec) && !entry.is_symlink(ec)) {
            tree.OpenFolder(FileName(path));
            WalkLinkFolder(tree, path);
            tree.CloseFolder();
        } else if (vq::EndsWithIgnoreCase(FileName(path), ".url")) {
            // Listed even when its address cannot be read.
            tree.AddLink(path.stem().string(),
                         CVQBkmark::LinkFileAddress(ReadSmallFile(path), false));
        } else if (vq::EndsWithIgnoreCase(FileName(path), ".desktop")) {
            const std::string text = ReadSmallFile(path);
            if (std::string address = CVQBkmark::LinkFileAddress(text, true); !address.empty())
                tree.AddLink(DesktopEntryName(text, path), address);
        }
    }
}

} // namespace

CVQBkmResult CVQBkmark::ReadLinkFolder(const std::string& folder) {
    CVQBkmResult result;
    result.root.title = FileName(fs::path(folder));
    std::error_code ec;
    if (!fs::is_directory(folder, ec)) {
        result.error = VQFormat(IDS_BKM_CANNOT_READ, folder.c_str());
        return result;
    }
    CVQTreeBuilder tree(result.root);
    WalkLinkFolder(tree, folder);
    return result;
}

namespace {

// XDG_DESKTOP_DIR="$HOME/..." of the user's folder names file; empty without one.
std::string UserDesktopFolder(const std::string& home) {
    const std::string text = ReadSmallFile(fs::path(home) / ".config/user-dirs.dirs");
    constexpr std::string_view kKey = "XDG_DESKTOP_DIR=";
    const std::size_t at = text.find(kKey);
    if (at == std::string::npos)
        return {};
    std::string value(Between(text, at + kKey.size(), "\n"));
    std::erase(value, '"');
    if (value.starts_with("$HOME"))
        value = home + value.substr(5);
    return value.starts_with('/') ? value : std::string();
}

} // namespace

std::vector<std::string> CVQBkmark::LinkFolders(const std::string& home) {
    std::vector<std::string> folders;
    std::vector<fs::path> candidates;
    // The desktop folder as the user's folder names say (a translated name), else the usual one.
    if (std::string desktop = UserDesktopFolder(home); !desktop.empty())
        candidates.emplace_back(std::move(desktop));
    candidates.push_back(fs::path(home) / "Desktop");
    candidates.push_back(fs::path(home) / "Favorites");
    candidates.push_back(fs::path(home) / "Links");
    std::error_code ec;
    for (const fs::path& candidate : candidates) {
        const std::string path = candidate.lexically_normal().string();
        if (fs::is_directory(candidate, ec) &&
            std::find(folders.begin(), folders.end(), path) == folders.end())
            folders.push_back(path);
    }
    return folders;
}

namespace {

// The [ProfileN] sections of a Firefox profiles.ini: their names and folders.
void AddFirefoxProfiles(const fs::path& base, std::vector<CVQBkmark::Profile>& profiles) {
    const std::string text = ReadSmallFile(base / "profiles.ini");
    struct Section {
        std::string name, path;
        bool relative = true;
    };
    std::map<std::size_t, Section> sections; // by their order in the file
    ForEachIniValue(text, [&](std::string_view header, std::size_t number, std::string_view key,
                              std::string_view value) {
        if (!header.starts_with("Profile"))
            return;
        Section& section = sections[number];
        if (key == "Name")
            section.name = value;
        else if (key == "Path")
            section.path = value;
        else if (key == "IsRelative")
            section.relative = value != "0";
    });
    std::error_code ec;
    for (const auto& [number, section] : sections) {
        if (section.path.empty())
            continue;
        const fs::path folder = section.relative ? base / section.path : fs::path(section.path);
        const std::string title =
            VQFormat(IDS_BKM_FIREFOX, (section.name.empty() ? section.path : section.name).c_str());
        if (fs::is_regular_file(folder / "places.sqlite", ec))
            profiles.push_back(
                {title, (folder / "places.sqlite").string(), CVQBkmark::Profile::Kind::kPlaces});
        else if (fs::is_regular_file(folder / "bookmarks.html", ec))
            profiles.push_back({title, (folder / "bookmarks.html").string(),
                                CVQBkmark::Profile::Kind::kBookmarkHtml});
    }
}

// Every profile folder of a Chromium-style browser that has a "Bookmarks" file, in name order.
void AddChromiumProfiles(const fs::path& base, int titleId,
                         std::vector<CVQBkmark::Profile>& profiles) {
    std::error_code ec;
    std::vector<fs::path> folders;
    for (fs::directory_iterator it(base, ec), end; !ec && it != end; it.increment(ec))
        if (fs::is_regular_file(it->path() / "Bookmarks", ec))
            folders.push_back(it->path());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& folder : folders)
        profiles.push_back({VQFormat(titleId, FileName(folder).c_str()),
                            (folder / "Bookmarks").string(),
                            CVQBkmark::Profile::Kind::kChromiumJson});
}

} // namespace

std::vector<CVQBkmark::Profile> CVQBkmark::FindProfiles(const std::string& home) {
    std::vector<Profile> profiles;
    const fs::path root(home);
    AddFirefoxProfiles(root / ".mozilla/firefox", profiles);
    AddFirefoxProfiles(root / "snap/firefox/common/.mozilla/firefox", profiles);
    AddChromiumProfiles(root / ".config/chromium", IDS_BKM_CHROMIUM, profiles);
    AddChromiumProfiles(root / ".config/google-chrome", IDS_BKM_CHROME, profiles);
    return profiles;
}

CVQBkmResult CVQBkmark::ReadProfile(const Profile& profile) {
    switch (profile.kind) {
    case Profile::Kind::kPlaces:
        return CVQPlacesReader::Read(profile.path);
    case Profile::Kind::kBookmarkHtml:
        return ReadBookmarkHtmlFile(profile.path);
    case Profile::Kind::kChromiumJson:
        break;
    }
    return ReadChromiumJsonFile(profile.path);
}

namespace {

// A source's tree under a folder of its own; a source that cannot be read shows its error as
// the folder's only entry, so that the others still come through.
void AddSource(CVQBkmItem& root, std::string title, CVQBkmResult source) {
    CVQBkmItem folder{std::move(title), {}, true, std::move(source.root.children)};
    if (!source.Ok())
        folder.children.push_back({CVQBkmark::CutCharacters(source.error, 200), {}, true, {}});
    root.children.push_back(std::move(folder));
}

} // namespace

CVQBkmResult CVQBkmark::ReadBrowsers(const std::string& home) {
    CVQBkmResult result;
    result.root.title = VQText(IDS_BKM_ROOT_FOLDER);
    const std::vector<Profile> profiles = FindProfiles(home);
    if (profiles.empty())
        result.error = VQFormat(IDS_BKM_NO_BROWSERS, home.c_str());
    for (const Profile& profile : profiles)
        AddSource(result.root, profile.title, ReadProfile(profile));
    return result;
}

CVQBkmResult CVQBkmark::ReadLinkFiles(const std::string& home) {
    CVQBkmResult result;
    result.root.title = VQText(IDS_BKM_ROOT_FOLDER);
    const std::vector<std::string> folders = LinkFolders(home);
    if (folders.empty())
        result.error = VQFormat(IDS_BKM_NO_LINK_FOLDERS, home.c_str());
    for (const std::string& folder : folders)
        AddSource(result.root, VQFormat(IDS_BKM_LINK_FOLDER, FileName(fs::path(folder)).c_str()),
                  ReadLinkFolder(folder));
    return result;
}
