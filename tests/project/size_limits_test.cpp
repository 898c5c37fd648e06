/*
 * Tests two helpers that read project settings: the file group and extension flag given to an
 * address, and the verdict that skips a file as too big or too small. The extension is taken from
 * the path alone, never from the query. Each test starts from NewProject and edits that copy's
 * extension entries and limits before calling the free functions, so no test sees another's
 * changes.
 */
#include "core/project/doc_node.h"
#include "core/project/file_class.h"
#include "core/project/program_options.h"
#include "core/project/project_settings.h"
#include "core/project/size_limits.h"

#include <gtest/gtest.h>

namespace {

// Settings reset from default program options, returned by value so each test owns its own copy.
CVQPrjSettings NewProject() {
    CVQPrjSettings settings;
    settings.Reset(CVQProgramOptions(), "/home/u/Documents");
    return settings;
}

TEST(FileClass, AddressesAndPathsByTheirNames) {
    CVQPrjSettings settings = NewProject();
    // With gif turned off, the table can show that extEnabled follows the matched entry (0 for
    // gif, 1 elsewhere). An address with no known extension gets group 0 and extEnabled 1.
    vq::FindExt(*settings.ExtList(vq::kGroupImage), "gif")->enabled = 0;
    struct Case {
        const char* address;
        int group;
        int extEnabled;
    } const cases[] = {
        {"http://h/dir/", vq::kGroupHtml, 1},
        {"http://h/dir/?id=3", vq::kGroupHtml, 1},
        {"http://h/a/page.ASP?x=a.zip", vq::kGroupHtml, 1}, // the query does not decide
        {"http://h/a/pic.gif", vq::kGroupImage, 0},
        {"http://h/a.b/noext", 0, 1},
        {"http://h/a/x.unknownext", 0, 1},
        {"http://h/a/x.JS", vq::kGroupJava, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        const CVQFileClass cls = vq::ClassifyAddress(settings, c.address);
        EXPECT_EQ(cls.group, c.group);
        EXPECT_EQ(cls.extEnabled, c.extEnabled);
    }
    // Only the last segment's last dot counts: "page.asp^id=3.htm" gives "htm", and a dot in a
    // directory name alone gives "".
    EXPECT_EQ(vq::PathExtension("/s/page.asp^id=3.htm"), "htm");
    EXPECT_EQ(vq::PathExtension("/s.d/page"), "");
}

// Project limits are max 1000 and min 100 bytes, each switched on by its lim flag. Zip has its own
// maximum of 5000.
TEST(SizeLimits, ExtensionLimitsReplaceTheProjectLimits) {
    CVQPrjSettings settings = NewProject();
    settings.limMaxFs = 1;
    settings.maxMaxFs = 1000;
    settings.limMinFs = 1;
    settings.maxMinFs = 100;
    CVQFileExt* zip = vq::FindExt(*settings.ExtList(vq::kGroupArchive), "zip");
    zip->limitMax = 1;
    zip->maxSize = 5000;
    const CVQFileExt* gif = vq::FindExt(*settings.ExtList(vq::kGroupImage), "gif");
    struct Case {
        const CVQFileExt* entry;
        std::uint64_t size;
        int verdict;
    } const cases[] = {
        {gif, 1000, 0}, // the limits themselves pass
        {gif, 1001, kSkipTooBig},
        {gif, 100, 0},
        {gif, 99, kSkipTooSmall},
        {nullptr, 99, kSkipTooSmall},
        {zip, 4000, 0}, // the entry's maximum alone applies: no project minimum, no 1000 bytes
        {zip, 10, 0},
        {zip, 5001, kSkipTooBig},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        EXPECT_EQ(vq::SizeLimitVerdict(settings, c.entry, c.size), c.verdict);
    }
    // With both project flags off, even 1 GiB (1u << 30) passes for gif.
    settings.limMaxFs = settings.limMinFs = 0;
    EXPECT_EQ(vq::SizeLimitVerdict(settings, gif, 1u << 30), 0);
}

} // namespace
