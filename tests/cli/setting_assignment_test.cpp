// KEY=VALUE assignments: any template key, the ranges of the settings, and messages that name
// both.
#include "cli/setting_assignment.h"
#include "core/project/program_options.h"
#include "core/project/project_settings.h"
#include "core/project/project_template.h"
#include "core/project/setting_ranges.h"

#include <gtest/gtest.h>

namespace {

// These are the settings of a new project, with one start address so the VQ_START_URL case can
// show that the address is appended rather than replaced.
CVQPrjSettings Defaults() {
    CVQPrjSettings settings;
    settings.Reset(CVQProgramOptions{}, "/home/u/Documents");
    settings.startUrl = {"http://site.test/"};
    return settings;
}

TEST(SettingAssignment, TakesAnyKeyAsATemplateLineGivesIt) {
    CVQPrjSettings s = Defaults();
    std::string error;
    // The list covers a lower-case key, spaces around the key and '=', a quoted value whose quotes
    // are dropped, a URL filter written with tabs as a template writes it, and a one-letter drive.
    for (const char* assignment :
         {"VQ_THREADS=20", "vq_updlinks=2", "VQ_TITLE=My site", "VQ_DEFFNAME=\"index.html\"",
          " VQ_MAX_DS = 2097152", "VQ_TR_HTML=1", "VQ_START_URL=http://other.test/",
          "VQ_URL_FILTER=0 1 \"\" \t\"/private/\" \t\"\"", "VQ_READERDRIVE=E"})
        ASSERT_TRUE(vq::ApplySettingAssignment(assignment, s, error))
            << assignment << ": " << error;
    EXPECT_EQ(s.threads, 20);
    EXPECT_EQ(s.updLinks, 2);
    EXPECT_EQ(s.title, "My site");
    EXPECT_EQ(s.defFName, "index.html");
    EXPECT_EQ(s.maxDs, 2097152.0);
    EXPECT_EQ(s.trHtml, 1);
    EXPECT_EQ(s.readerDrive, 'E');
    // The filter's '/private/' is stored without its slashes.
    ASSERT_EQ(s.urlFilter.size(), 1u);
    EXPECT_EQ(s.urlFilter[0].directory, "private") << "in the form the matcher reads";
    // Other assignments leave the address list alone; VQ_START_URL adds to it.
    EXPECT_EQ(s.startUrl, (std::vector<std::string>{"http://site.test/", "http://other.test/"}));
}

TEST(SettingAssignment, ErrorsNameTheKeyAndWhatItTakes) {
    struct Case {
        const char* assignment;
        const char* message;
    };
    // The cases hit both edges of a range (0 and 101 for 1-100, and 4294967296, one past the
    // largest 32-bit value), words where numbers go, a line without '=' or without a key, and
    // values of the wrong shape.
    const Case cases[] = {
        {"VQ_THREADS=0", "VQ_THREADS takes 1-100; '0' is not allowed."},
        {"VQ_THREADS=101", "VQ_THREADS takes 1-100; '101' is not allowed."},
        {"VQ_THREADS=many", "VQ_THREADS takes 1-100; 'many' is not allowed."},
        {"VQ_TIMEOUT=5", "VQ_TIMEOUT takes 10-600; '5' is not allowed."},
        {"VQ_UPDLINKS=3", "VQ_UPDLINKS takes 0-2; '3' is not allowed."},
        {"VQ_OFFSITE=2", "VQ_OFFSITE takes 0 or 1; '2' is not allowed."},
        {"VQ_COPYPRTO=5", "VQ_COPYPRTO takes 1, 2, 3, 4 or 10; '5' is not allowed."},
        {"VQ_MAX_DS=-1", "VQ_MAX_DS takes 0 or more; '-1' is not allowed."},
        {"VQ_MAX_FQ=4294967296", "VQ_MAX_FQ takes 0-4294967295; '4294967296' is not allowed."},
        {"VQ_NOSUCH=1", "Unknown setting key 'VQ_NOSUCH'. The keys are those of a template file, "
                        "such as VQ_THREADS or VQ_UPDLINKS."},
        {"VQ_THREADS", "--set takes KEY=VALUE, as in VQ_THREADS=20, not 'VQ_THREADS'."},
        {"=5", "--set takes KEY=VALUE, as in VQ_THREADS=20, not '=5'."},
        // A second line would pass its value by every check.
        {"VQ_TITLE=x\nVQ_THREADS 500", "'x\nVQ_THREADS 500' is not a value that VQ_TITLE takes."},
        {"VQ_FILE_EXT=1 1", "'1 1' is not a value that VQ_FILE_EXT takes."},
    };
    for (const Case& c : cases) {
        CVQPrjSettings s = Defaults();
        const CVQPrjSettings before = s;
        std::string error;
        EXPECT_FALSE(vq::ApplySettingAssignment(c.assignment, s, error)) << c.assignment;
        EXPECT_EQ(error, c.message);
        // A refused assignment must leave every field as it was, with nothing half applied.
        EXPECT_EQ(s, before) << c.assignment;
    }
}

// Every key a template writes as a plain number must have its range, or --set could store any
// number in it.
TEST(SettingAssignment, EveryNumericTemplateKeyHasARange) {
    // The test reads the template text that a default project writes, so a key added to the
    // template without a range fails here.
    const std::string text = CVQTempl::WriteText(Defaults());
    std::size_t start = 0;
    int numeric = 0;
    while (start < text.size()) {
        // Lines end in CRLF, but the last one may not; then end is npos and the substring runs to
        // the end of the text.
        const std::size_t end = text.find("\r\n", start);
        const std::string line = text.substr(start, end - start);
        // This steps past the two bytes of CRLF; at npos, start jumps to the end and the loop
        // stops.
        start = end == std::string::npos ? text.size() : end + 2;
        // A setting line is the key, a space and two tabs, then the value, which is why the value
        // starts at tab + 3.
        const std::size_t tab = line.find(" \t\t");
        if (line.rfind("VQ_", 0) != 0 || tab == std::string::npos)
            continue;
        const std::string key = line.substr(0, tab);
        const std::string value = line.substr(tab + 3);
        // Quoted strings and the two list-valued keys are not plain numbers, so they have no range
        // to check.
        if (value.empty() || value.front() == '"' || key == "VQ_FILE_EXT" || key == "VQ_URL_FILTER")
            continue;
        ++numeric;
        const CVQSettingRange* range = vq::SettingRange(key);
        ASSERT_NE(range, nullptr) << key;
        // Besides having a range, each default value must fall inside it.
        EXPECT_TRUE(vq::IsInRange(*range, value)) << key << " default " << value;
    }
    // This guards against the loop passing by finding nothing, as it would if the line format
    // changed.
    EXPECT_GT(numeric, 50);
}

} // namespace
