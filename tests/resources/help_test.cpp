// The help against its topic table and itself: every window's topic opens an existing page at an
// existing place, every link of every page leads somewhere, and the pages need no network.
#include "core/resources/data_folder.h"
#include "core/resources/help_topics.h"
#include "tests/support/temp_dir.h"
#include "tests/support/test_files.h"

#include <algorithm>
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// One tag of a page: its lower-case name and its attributes (names lower-cased).
struct CVQTag {
    std::string name;
    std::map<std::string, std::string> attributes;
};

// The tags of our own pages, which always quote their attribute values with double quotes
// (HelpPages.AttributesAreQuoted holds them to it, so that this scan misses nothing).
std::vector<CVQTag> Tags(const std::string& html) {
    static const std::regex tag(R"(<([A-Za-z][A-Za-z0-9]*)([^>]*)>)");
    static const std::regex attribute(R"(([A-Za-z-]+)\s*=\s*"([^"]*)\")");
    std::vector<CVQTag> tags;
    for (std::sregex_iterator t(html.begin(), html.end(), tag), end; t != end; ++t) {
        CVQTag found;
        found.name = (*t)[1];
        std::transform(found.name.begin(), found.name.end(), found.name.begin(), ::tolower);
        const std::string text = (*t)[2];
        for (std::sregex_iterator a(text.begin(), text.end(), attribute); a != end; ++a) {
            std::string name = (*a)[1];
            std::transform(name.begin(), name.end(), name.begin(), ::tolower);
            found.attributes[name] = (*a)[2];
        }
        tags.push_back(std::move(found));
    }
    return tags;
}

std::set<std::string> Anchors(const std::string& html) {
    std::set<std::string> anchors;
    for (const CVQTag& tag : Tags(html)) {
        if (auto id = tag.attributes.find("id"); id != tag.attributes.end())
            anchors.insert(id->second);
        if (auto name = tag.attributes.find("name");
            tag.name == "a" && name != tag.attributes.end())
            anchors.insert(name->second);
    }
    return anchors;
}

struct CVQLink {
    std::string target;
    bool loadsResource = false; // fetched to show the page (style sheet, picture, script)
};

// Every address a page leads to or loads: href, src, and the target of a refresh.
std::vector<CVQLink> Links(const std::string& html) {
    static const std::regex refresh(R"(^\s*\d+\s*;\s*url=(.+)$)", std::regex::icase);
    std::vector<CVQLink> links;
    for (const CVQTag& tag : Tags(html)) {
        const auto& a = tag.attributes;
        if (auto href = a.find("href"); href != a.end())
            links.push_back({href->second, tag.name == "link"});
        if (auto src = a.find("src"); src != a.end())
            links.push_back({src->second, true});
        if (auto content = a.find("content"); tag.name == "meta" && content != a.end()) {
            std::smatch m;
            if (std::regex_match(content->second, m, refresh))
                links.push_back({m[1], false});
        }
    }
    return links;
}

bool IsExternal(const std::string& target) {
    return target.starts_with("http://") || target.starts_with("https://") ||
           target.starts_with("mailto:");
}

std::string Read(const fs::path& path) {
    return vq::test::ReadFile(path.string());
}

// The help as the program finds it: the build tree's copy while the tests run from the build.
class HelpPages : public ::testing::Test {
protected:
    const fs::path m_folder = vq::HelpFolder();
    const fs::path m_html = m_folder / "html";

    std::vector<fs::path> Pages() const {
        std::vector<fs::path> pages;
        for (const auto& entry : fs::directory_iterator(m_html))
            if (entry.path().extension() == ".htm")
                pages.push_back(entry.path());
        std::sort(pages.begin(), pages.end());
        return pages;
    }

    // Empty when the link leads to an existing page (and place in it) inside the help.
    std::string Problem(const fs::path& page, const CVQLink& link) const {
        if (IsExternal(link.target))
            return link.loadsResource ? "loads from the network" : "";
        if (link.target.empty() || link.target.find(':') != std::string::npos ||
            link.target.starts_with('/'))
            return "is not a relative link";
        const std::size_t hash = link.target.find('#');
        const std::string file = link.target.substr(0, hash);
        const fs::path target =
            file.empty() ? page : (page.parent_path() / file).lexically_normal();
        const auto [stop, rest] =
            std::mismatch(m_folder.begin(), m_folder.end(), target.begin(), target.end());
        if (stop != m_folder.end())
            return "leaves the help folder";
        if (!fs::is_regular_file(target))
            return "leads to a missing file";
        if (hash != std::string::npos &&
            !Anchors(Read(target)).contains(link.target.substr(hash + 1)))
            return "leads to a missing anchor";
        return "";
    }
};

TEST_F(HelpPages, EveryWindowOpensAnExistingPlace) {
    std::set<std::string> pages;
    for (int i = 0; i < static_cast<int>(VQHelpWindow::kCount); ++i) {
        const std::string_view topic = vq::HelpTopic(static_cast<VQHelpWindow>(i));
        SCOPED_TRACE(std::string(topic));
        const fs::path page = m_folder / vq::HelpTopicPage(topic);
        ASSERT_TRUE(fs::is_regular_file(page));
        if (const std::string_view anchor = vq::HelpTopicAnchor(topic); !anchor.empty()) {
            EXPECT_TRUE(Anchors(Read(page)).contains(std::string(anchor)));
        }
        pages.insert(page.filename().string());
    }
    // The misspelt name of the settings dialog's topic is corrected in the table, and the page of
    // that name forwards to the right one for anything that still asks for it.
    EXPECT_EQ(vq::HelpTopic(VQHelpWindow::kProjectSettings), "html/project_settings.htm");
    EXPECT_FALSE(pages.contains("preject_settings.htm"));
    const std::vector<CVQLink> forward = Links(Read(m_html / "preject_settings.htm"));
    EXPECT_TRUE(std::any_of(forward.begin(), forward.end(),
                            [](const CVQLink& l) { return l.target == "project_settings.htm"; }));
    // A window outside the table gets the default topic, which is the table of contents.
    EXPECT_EQ(vq::HelpTopic(static_cast<VQHelpWindow>(1000)), vq::kHelpDefaultTopic);
    EXPECT_TRUE(fs::is_regular_file(m_folder / vq::kHelpContents));
}

TEST_F(HelpPages, EveryLinkLeadsToAnExistingPlaceWithoutNetwork) {
    std::vector<std::string> problems;
    for (const fs::path& page : Pages()) {
        const std::string html = Read(page);
        for (const CVQLink& link : Links(html))
            if (const std::string problem = Problem(page, link); !problem.empty())
                problems.push_back(page.filename().string() + ": '" + link.target + "' " + problem);
        // Style sheets and pictures of the help come with it, so that it opens offline.
        const std::vector<CVQTag> tags = Tags(html);
        if (std::any_of(tags.begin(), tags.end(),
                        [](const CVQTag& t) { return t.name == "script"; }))
            problems.push_back(page.filename().string() + ": runs a script");
    }
    EXPECT_TRUE(problems.empty()) << ::testing::PrintToString(problems);
}

TEST_F(HelpPages, EachPageNamesItsCharsetTitleAndStyle) {
    for (const fs::path& page : Pages()) {
        SCOPED_TRACE(page.filename().string());
        const std::string html = Read(page);
        const std::vector<CVQTag> tags = Tags(html);
        const auto has = [&](auto predicate) {
            return std::any_of(tags.begin(), tags.end(), predicate);
        };
        // Without a charset a browser opening the file from disk guesses, and guesses wrong.
        EXPECT_TRUE(has([](const CVQTag& t) {
            return t.name == "meta" && t.attributes.contains("charset") &&
                   t.attributes.at("charset") == "utf-8";
        }));
        EXPECT_TRUE(has([](const CVQTag& t) { return t.name == "title"; }));
        EXPECT_TRUE(has([](const CVQTag& t) {
            return t.name == "link" && t.attributes.contains("href") &&
                   t.attributes.at("href") == "help.css";
        }));
    }
}

TEST_F(HelpPages, AttributesAreQuoted) {
    // A link written without double quotes would slip past the link check above.
    static const std::regex unquoted(R"(\s(href|src|id|name|content)\s*=\s*[^"\s])",
                                     std::regex::icase);
    for (const fs::path& page : Pages())
        EXPECT_FALSE(std::regex_search(Read(page), unquoted)) << page.filename();
}

TEST_F(HelpPages, TheContentsReachEveryPage) {
    std::set<std::string> listed;
    for (const CVQLink& link : Links(Read(m_folder / vq::kHelpContents)))
        listed.insert(link.target.substr(0, link.target.find('#')));
    for (const fs::path& page : Pages()) {
        const std::string name = page.filename().string();
        if (name != "index.htm" && name != "preject_settings.htm") {
            EXPECT_TRUE(listed.contains(name)) << name << " is missing from the Help Topics";
        }
    }
}

TEST_F(HelpPages, TheBuildTreeCopyMatchesTheSources) {
    // A page edited or removed in the sources must not live on in the copy the program opens.
    EXPECT_EQ(m_folder.string(), std::string(VQ_TEST_BUILD_DATA_DIR) + "/help");
    const fs::path sources = VQ_TEST_HELP_SOURCE_DIR;
    std::map<std::string, std::string> expected;
    std::map<std::string, std::string> copied;
    for (const auto& e : fs::recursive_directory_iterator(sources))
        if (e.is_regular_file())
            expected[fs::relative(e.path(), sources).string()] = Read(e.path());
    for (const auto& e : fs::recursive_directory_iterator(m_folder))
        if (e.is_regular_file())
            copied[fs::relative(e.path(), m_folder).string()] = Read(e.path());
    std::vector<std::string> differing;
    for (const auto& [name, bytes] : expected)
        if (!copied.contains(name) || copied.at(name) != bytes)
            differing.push_back(name);
    for (const auto& entry : copied)
        if (!expected.contains(entry.first))
            differing.push_back(entry.first);
    EXPECT_TRUE(differing.empty()) << ::testing::PrintToString(differing);
}

// The data folder's rule, for the layouts a program may find itself in.
TEST(DataFolder, InstalledBesideTheProgramElseBuildTreeElseConfiguredPrefix) {
    CVQTempDir dir;
    const std::string prefix = dir.File("opt/vq");
    const std::string build = dir.File("build/share/velloquin");
    fs::create_directories(prefix + "/bin");
    fs::create_directories(build);
    const std::string installed = "/usr/local/share/velloquin";

    // Run from the build tree: nothing beside the program, the build tree's copy.
    EXPECT_EQ(vq::DataFolder(dir.File("build/desktop/shell"), build, installed), build);
    EXPECT_EQ(vq::DataFolder("", build, installed), build);
    // Installed under a prefix, also one that is not the configured one (a moved installation).
    fs::create_directories(prefix + "/share/velloquin");
    EXPECT_EQ(vq::DataFolder(prefix + "/bin", build, installed), prefix + "/share/velloquin");
    EXPECT_EQ(vq::DataFolder(prefix + "/bin/", build, installed), prefix + "/share/velloquin");
    // Neither there: the configured installation, where the program was meant to be.
    fs::remove_all(build);
    EXPECT_EQ(vq::DataFolder(dir.File("build/desktop/shell"), build, installed), installed);
}

} // namespace
