/*
 * Checks the project settings CVQPrjSettings and the vq helpers around it. It covers the defaults,
 * how Reset rebuilds the settings from program options, that copies are deep and compare field by
 * field, and the limit on start addresses. It also covers how group bits pick an extension list,
 * unit conversion for dialogs, and the validators that decide whether a stored value replaces a
 * default. Each test builds its own settings, so no state passes between tests.
 */
#include "core/project/program_options.h"
#include "core/project/project_settings.h"

#include <gtest/gtest.h>

namespace {

// Builds a URL filter with only its include flag, protocol and server set; its other fields keep
// CVQUrl's defaults.
CVQUrl Filter(int include, int protocol, std::string server) {
    CVQUrl filter;
    filter.include = include;
    filter.protocol = protocol;
    filter.server = std::move(server);
    return filter;
}

TEST(PrjSettings, Defaults) {
    const CVQPrjSettings s;
    // Each entry pairs a field's name with its actual and expected value, both widened to long
    // long, so one loop checks them all and any failure names the field.
    const std::pair<const char*, std::pair<long long, long long>> ints[] = {
        {"singleUrl", {s.singleUrl, 1}},
        {"threads", {s.threads, 5}},
        {"fileTypes", {s.fileTypes, 511}},
        {"offsite", {s.offsite, 0}},
        {"maxFq", {s.maxFq, 1000}},
        {"maxTime", {s.maxTime, 120}},
        {"trUpdate", {s.trUpdate, 3}},
        {"reserved", {s.reserved, 1}},
        {"trHtml", {s.trHtml, 511}},
        {"trLimitF", {s.trLimitF, 1}},
        {"trMaxF", {s.trMaxF, 10000}},
        {"trStruct", {s.trStruct, 1}},
        {"dirStr", {s.dirStr, 0}},
        {"updLinks", {s.updLinks, 1}},
        {"timeout", {s.timeout, 60}},
        {"retries", {s.retries, 1}},
        {"maxL", {s.maxL, 3}},
        {"limOl", {s.limOl, 1}},
        {"maxOl", {s.maxOl, 1}},
        {"protocol", {s.protocol, 15}},
        {"agentType", {s.agentType, 0}},
        {"agentVersion", {s.agentVersion, 6000}},
        {"runState", {s.runState, 0}},
        {"renameHtml", {s.renameHtml, 1}},
        {"pageBreak", {s.pageBreak, 1}},
        {"fastParse", {s.fastParse, 1}},
        {"imageAlways", {s.imageAlways, 1}},
        {"delOutdated", {s.delOutdated, 1}},
        {"checkCache", {s.checkCache, 1}},
        {"convertWhenDwnld", {s.convertWhenDwnld, 1}},
        {"customErrorPage", {s.customErrorPage, 1}},
        {"copyProject", {s.copyProject, 1}},
        {"copyDownload", {s.copyDownload, 1}},
        {"fileTypeMask", {s.fileTypeMask, 511}},
        {"scaleLevel", {s.scaleLevel, 1}},
        {"prevScaleLevel", {s.prevScaleLevel, 1}},
        {"analyzeJavaScript", {s.analyzeJavaScript, 1}},
        {"processDhtmlEvents", {s.processDhtmlEvents, 1}},
        {"delimiter", {s.delimiter, ','}},
        {"nodeExportInfo", {s.nodeExportInfo, 1}},
        {"trPrExtBr", {s.trPrExtBr, 1}},
        {"downldPause", {s.downldPause, 0}},
    };
    for (const auto& [name, values] : ints)
        EXPECT_EQ(values.first, values.second) << name;
    // Byte limits are doubles: 104857600 is 100 × 1048576, and 1048576 is one BytesFromMb unit.
    EXPECT_EQ(s.maxDs, 104857600.0);
    EXPECT_EQ(s.maxMaxFs, 1048576.0);
    EXPECT_EQ(s.maxMinFs, 0.0);
    // A new project starts with one empty start address, not with an empty list.
    EXPECT_EQ(s.startUrl, std::vector<std::string>{""});
    EXPECT_EQ(s.defFName, "default.htm");
    EXPECT_TRUE(s.urlFilter.empty());
    // Each extension list must equal the default list for its group, with the groups taken in
    // kFileGroupOrder and the flag set to true.
    for (std::size_t i = 0; i < vq::kFileGroupCount; ++i)
        EXPECT_EQ(s.fileExt[i], vq::DefaultExtList(vq::kFileGroupOrder[i], true)) << i;
}

TEST(PrjSettings, ResetTakesTheProgramOptions) {
    CVQProgramOptions options;
    options.copyPrTo = 4;
    options.lastCopyDir = "/backup/site.zip";
    options.storageName = "Storage Card";
    options.readerDrive = "F:";

    CVQPrjSettings s;
    s.threads = 50;
    s.urlFilter.push_back(Filter(1, 15, "x.com"));
    s.fileExt[1].clear();
    // Reset puts every field back to its default before taking values from the options, so
    // threads, the added filter and the cleared list all revert. projectDir becomes the documents
    // path plus "My Downloads/", lastCopyDir goes to copyPrDirName, and readerDrive keeps only its
    // first character.
    s.Reset(options, "/home/u/Documents");

    CVQPrjSettings expected;
    expected.projectDir = "/home/u/Documents/My Downloads/";
    expected.copyPrTo = 4;
    expected.copyPrDirName = "/backup/site.zip";
    expected.storageName = "Storage Card";
    expected.readerDrive = 'F';
    EXPECT_EQ(s, expected);

    // An empty readerDrive gives '\0', and a documents path that already ends in a slash does not
    // get a second separator.
    options.readerDrive.clear();
    s.Reset(options, "/home/u/Documents/");
    EXPECT_EQ(s.projectDir, "/home/u/Documents/My Downloads/");
    EXPECT_EQ(s.readerDrive, '\0');
}

TEST(PrjSettings, DefaultSaveDirectory) {
    // The first path is used when it is given, with a slash appended only if it is missing; an
    // empty one falls back to the documents path plus "My Downloads/".
    EXPECT_EQ(vq::DefaultSaveDirectory("/data/dl", "/docs"), "/data/dl/");
    EXPECT_EQ(vq::DefaultSaveDirectory("/data/dl/", "/docs"), "/data/dl/");
    EXPECT_EQ(vq::DefaultSaveDirectory("", "/docs"), "/docs/My Downloads/");
}

TEST(PrjSettings, CopiesAreDeepAndCompareFieldByField) {
    CVQPrjSettings original;
    original.urlFilter.push_back(Filter(0, 1, "ads.com"));
    CVQPrjSettings copy = original;
    EXPECT_EQ(copy, original);

    // Changing an entry in the copy's list must leave the original at 1, so copying duplicates the
    // lists instead of sharing them, and equality then sees the difference.
    copy.fileExt[1][0].enabled = 0; // the copy owns its lists
    EXPECT_EQ(original.fileExt[1][0].enabled, 1);
    EXPECT_NE(copy, original);

    // Each assignment restores equality before one more field is changed, which shows that filter
    // entries, extension sizes and plain integers all take part in operator==.
    copy = original;
    copy.urlFilter[0].file = "*.gif";
    EXPECT_NE(copy, original);

    copy = original;
    copy.fileExt[0][2].maxSize = 1;
    EXPECT_NE(copy, original);

    copy = original;
    copy.runState = 1;
    EXPECT_NE(copy, original);
}

TEST(PrjSettings, StartAddressesStopAtOneHundred) {
    CVQPrjSettings s;
    // The first add replaces the lone empty entry instead of appending after it.
    ASSERT_TRUE(s.AddStartUrl("http://site0.com/"));
    EXPECT_EQ(s.startUrl, std::vector<std::string>{"http://site0.com/"}); // the empty entry went
    for (int i = 1; i < 100; ++i)
        ASSERT_TRUE(s.AddStartUrl("http://site" + std::to_string(i) + ".com/"));
    std::string message;
    // The 101st address is refused, the message goes out through the optional pointer, and the
    // list stays at 100 entries.
    EXPECT_FALSE(s.AddStartUrl("http://one-too-many.com/", &message));
    EXPECT_EQ(message, "You can't have more then 100 URLs in the list.");
    ASSERT_EQ(s.startUrl.size(), 100U);
    EXPECT_EQ(s.startUrl.back(), "http://site99.com/");
}

TEST(PrjSettings, SingleUrlModeDownloadsOnlyTheFirstEntry) {
    CVQPrjSettings s;
    s.startUrl = {"http://a.com/", "http://b.com/", "http://c.com/"};
    // singleUrl defaults to 1, so only the first address is downloaded; at 0 the whole list is.
    EXPECT_EQ(s.DownloadUrls(), std::vector<std::string>{"http://a.com/"});
    s.singleUrl = 0;
    EXPECT_EQ(s.DownloadUrls(), s.startUrl);
}

TEST(PrjSettings, ExtListByGroupBit) {
    CVQPrjSettings s;
    // ExtList maps a group bit to its slot in fileExt: kGroupOther gives slot 7 and kGroupDocument
    // slot 5, while bit 4 matches no group and gives nullptr.
    EXPECT_EQ(s.ExtList(vq::kGroupOther), &s.fileExt[7]);
    EXPECT_EQ(s.ExtList(vq::kGroupDocument), &s.fileExt[5]);
    EXPECT_EQ(s.ExtList(4), nullptr);
}

TEST(PrjSettings, DialogUnits) {
    // 2 MB is 2 × 1048576 = 2097152 bytes, and KbFromBytes divides by 1024, so 1536 bytes are 1.5.
    EXPECT_EQ(vq::BytesFromMb(2), 2097152.0);
    EXPECT_EQ(vq::MbFromBytes(vq::BytesFromMb(2)), 2.0);
    EXPECT_EQ(vq::BytesFromKb(1024), 1048576.0);
    EXPECT_EQ(vq::KbFromBytes(1536), 1.5);
}

TEST(PrjSettings, StoredValuesOutOfRangeKeepTheDefault) {
    // Each case lists values its validator must accept and values it must reject; for example,
    // timeout accepts 10 and 600 but rejects 9, 601, 0 and -1.
    struct Case {
        const char* what;
        bool (*taken)(long long);
        std::vector<long long> yes, no;
    };
    const Case cases[] = {
        {"timeout", vq::IsValidTimeout, {10, 60, 600}, {9, 601, -1, 0}},
        {"retries", vq::IsValidRetries, {0, 100}, {-1, 101}},
        {"flag", vq::IsValidFlag, {0, 1}, {-1, 2, 65536}},
        {"agent type", vq::IsValidAgentType, {0, 9}, {-1, 10}},
        {"run state", vq::IsValidRunState, {0, 4}, {-1, 5}},
    };
    for (const Case& c : cases) {
        for (long long v : c.yes)
            EXPECT_TRUE(c.taken(v)) << c.what << " " << v;
        for (long long v : c.no)
            EXPECT_FALSE(c.taken(v)) << c.what << " " << v;
    }
    // Stored 1, 6 and 15 pass through unchanged, while 0, 16 and -3 all become 15.
    const std::pair<long long, int> protocols[] = {{1, 1},  {6, 6},   {15, 15},
                                                   {0, 15}, {16, 15}, {-3, 15}};
    for (const auto& [stored, taken] : protocols)
        EXPECT_EQ(vq::ProtocolFromStored(stored), taken) << stored;
    // LevelFromStored turns 65535 and 0 into 0 and keeps 32000; TreeUpdateFromStored turns a
    // stored 3 into 2 and keeps 1.
    EXPECT_EQ(vq::LevelFromStored(65535), 0);
    EXPECT_EQ(vq::LevelFromStored(0), 0);
    EXPECT_EQ(vq::LevelFromStored(32000), 32000);
    EXPECT_EQ(vq::TreeUpdateFromStored(3), 2);
    EXPECT_EQ(vq::TreeUpdateFromStored(1), 1);
}

} // namespace
