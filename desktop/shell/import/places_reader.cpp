/*
 * Reads the bookmarks of a Firefox places database into a folder tree. Read rejects a file more
 * than four times kMaxFileBytes, then copies the database and its write-ahead log into a temporary
 * folder and reads the copy, or opens the original as an immutable read-only database when no copy
 * can be made. ReadDatabase loads every moz_bookmarks row with its address, groups the rows by
 * parent in position order, and takes the first row with parent 0 as the root. AddChildren then
 * builds the tree from that root, with a shared item count, a depth limit and a set of folders
 * already entered.
 */
#include "desktop/shell/import/places_reader.h"

#include "core/resources/string_table.h"

#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sqlite3.h>
#include <system_error>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// A row of moz_bookmarks with its address: type 1 a bookmark, 2 a folder, 3 a separator.
struct Row {
    sqlite3_int64 id = 0;
    int type = 0;
    std::string title;
    std::string url;
    std::string guid;
};

// A NULL column, such as a title never set or the address of a row that has no place, comes back
// as an empty string.
std::string Column(sqlite3_stmt* statement, int column) {
    const unsigned char* text = sqlite3_column_text(statement, column);
    return text ? reinterpret_cast<const char*>(text) : std::string();
}

// The names the browser shows for its fixed folders (their stored titles are internal).
std::string RootTitle(const Row& row) {
    // Only these fixed folders are renamed; every other folder keeps its stored title.
    if (row.guid == "menu________")
        return VQText(IDS_BKM_FF_MENU);
    if (row.guid == "toolbar_____")
        return VQText(IDS_BKM_FF_TOOLBAR);
    if (row.guid == "unfiled_____")
        return VQText(IDS_BKM_FF_OTHER);
    if (row.guid == "mobile______")
        return VQText(IDS_BKM_FF_MOBILE);
    return row.title;
}

using Children = std::map<sqlite3_int64, std::vector<Row>>;

// Each folder is entered once, so that a damaged database with a circle of parents ends.
void AddChildren(CVQBkmItem& folder, sqlite3_int64 id, const Children& children,
                 std::set<sqlite3_int64>& seen, std::size_t depth, std::size_t& count) {
    // The folder is marked only once it is found to have rows, and a second visit through a circle
    // of parents returns without adding anything.
    const auto found = children.find(id);
    if (found == children.end() || !seen.insert(id).second)
        return;
    for (const Row& row : found->second) {
        // count covers every link and folder added in the whole tree; once it reaches kMaxItems,
        // each level returns in turn.
        if (count >= CVQBkmLimits::kMaxItems)
            return;
        // Saved queries ("place:" addresses), links without an address, separators and unknown
        // types are skipped and not counted.
        if (row.type == 1 && !row.url.empty() && !row.url.starts_with("place:")) {
            ++count;
            folder.children.push_back(
                {CVQBkmLimits::LinkTitle(row.title, row.url), row.url, false, {}});
        } else if (row.type == 2 && row.guid != "tags________") {
            ++count;
            // At the depth limit a sub-folder is not shown: its contents go straight into the
            // current folder, and they are still counted and still checked against seen.
            if (depth >= CVQBkmLimits::kMaxDepth) {
                AddChildren(folder, row.id, children, seen, depth, count);
                continue;
            }
            // The reference stays valid during the recursion, because the call below only adds to
            // child.children and never to folder.children.
            CVQBkmItem& child = folder.children.emplace_back();
            child.folder = true;
            child.title = RootTitle(row);
            AddChildren(child, row.id, children, seen, depth + 1, count);
        }
    }
}

// Percent-escapes what a SQLite file name address treats specially.
std::string FileUri(const std::string& path, const char* parameters) {
    // Only '%', '?' and '#' are escaped, e.g. "/tmp/a#b" becomes "file:/tmp/a%23b"; the parameters
    // are added after the escaping, so their '?' still starts the query.
    std::string uri = "file:";
    for (const char c : path) {
        if (c == '%' || c == '?' || c == '#') {
            static const char kHex[] = "0123456789ABCDEF";
            uri += '%';
            uri += kHex[(static_cast<unsigned char>(c) >> 4) & 0xF];
            uri += kHex[static_cast<unsigned char>(c) & 0xF];
        } else {
            uri += c;
        }
    }
    return uri + parameters;
}

// A private copy of the database and its log; removed with the object.
class CVQDatabaseCopy {
public:
    // mkdtemp fills in the X's in place. If it fails, m_folder stays empty and nothing is removed;
    // if only the copy fails, the folder is removed but Path() is empty, and Read then opens the
    // original.
    explicit CVQDatabaseCopy(const std::string& path) {
        std::error_code ec;
        std::string pattern = (fs::temp_directory_path(ec) / "vqplacesXXXXXX").string();
        if (ec || !::mkdtemp(pattern.data()))
            return;
        m_folder = pattern;
        const fs::path copy = m_folder / "places.sqlite";
        if (!fs::copy_file(path, copy, ec))
            return;
        // A missing log is not an error; only the main file's copy decides whether the copy is
        // used.
        fs::copy_file(path + "-wal", m_folder / "places.sqlite-wal", ec); // often none
        m_path = copy.string();
    }
    ~CVQDatabaseCopy() {
        std::error_code ec;
        if (!m_folder.empty())
            fs::remove_all(m_folder, ec);
    }
    // Not copyable, so the folder is removed by one object only.
    CVQDatabaseCopy(const CVQDatabaseCopy&) = delete;
    CVQDatabaseCopy& operator=(const CVQDatabaseCopy&) = delete;
    const std::string& Path() const { return m_path; }

private:
    fs::path m_folder;
    std::string m_path;
};

} // namespace

CVQBkmResult CVQPlacesReader::Read(const std::string& path) {
    std::error_code ec;
    // When file_size fails it returns its error value, which also exceeds the limit; ec then picks
    // the message, e.g. a missing file gives "cannot read" and a large one gives "too large".
    if (fs::file_size(path, ec) > 4 * CVQBkmLimits::kMaxFileBytes || ec) {
        CVQBkmResult result;
        result.root.folder = true;
        result.error = VQFormat(ec ? IDS_BKM_CANNOT_READ : IDS_BKM_TOO_LARGE, path.c_str());
        return result;
    }
    // copy is destroyed only after ReadDatabase has returned, so the temporary folder is still
    // there for the whole read.
    const CVQDatabaseCopy copy(path);
    if (!copy.Path().empty())
        return ReadDatabase(FileUri(copy.Path(), "?mode=rw"), path);
    // immutable=1 has SQLite assume that the file never changes, so it takes no locks on a
    // database the browser may hold.
    return ReadDatabase(FileUri(path, "?mode=ro&immutable=1"), path);
}

CVQBkmResult CVQPlacesReader::ReadDatabase(const std::string& uri, const std::string& path) {
    CVQBkmResult result;
    result.root.title = VQText(IDS_BKM_ROOT_FOLDER);
    sqlite3* db = nullptr;
    sqlite3_stmt* statement = nullptr;
    const char* kQuery =
        "SELECT b.id, b.parent, b.type, b.title, p.url, b.guid FROM moz_bookmarks b "
        "LEFT JOIN moz_places p ON b.fk = p.id ORDER BY b.parent, b.position";
    // The mode in the URI narrows these flags, so the original is still opened read-only.
    const bool opened = sqlite3_open_v2(uri.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_URI,
                                        nullptr) == SQLITE_OK &&
                        sqlite3_prepare_v2(db, kQuery, -1, &statement, nullptr) == SQLITE_OK;
    Children children;
    sqlite3_int64 root = -1;
    // step only counts when the database opened; the read succeeds only if stepping ended with
    // SQLITE_DONE, so an error partway through the rows fails the whole database.
    int step = SQLITE_ROW;
    while (opened && (step = sqlite3_step(statement)) == SQLITE_ROW) {
        Row row{sqlite3_column_int64(statement, 0), sqlite3_column_int(statement, 2),
                Column(statement, 3), Column(statement, 4), Column(statement, 5)};
        const sqlite3_int64 parent = sqlite3_column_int64(statement, 1);
        // With rows ordered by parent, the first row whose parent is 0 is taken as the root; any
        // later ones are ignored.
        if (parent == 0 && root < 0)
            root = row.id;
        children[parent].push_back(std::move(row));
    }
    // Both calls are made whether or not opening worked; SQLite accepts a null statement and a
    // null connection here.
    sqlite3_finalize(statement);
    sqlite3_close_v2(db);
    if (!opened || step != SQLITE_DONE || root < 0) {
        result.error = VQFormat(IDS_BKM_DATABASE, path.c_str());
        return result;
    }
    std::set<sqlite3_int64> seen;
    std::size_t count = 0;
    // The root's own folders are at depth 1, and the count starts empty for the whole tree.
    AddChildren(result.root, root, children, seen, 1, count);
    return result;
}
