#include "core/address/address.h"
#include "core/address/local_path_mapper.h"
#include "core/address/name_hash.h"

#include <gtest/gtest.h>

namespace {

const std::string kSave = "/tmp/save/";

CVQPathRules Rules(int dirStructure) {
    CVQPathRules rules;
    rules.saveDir = kSave;
    rules.startDirUrl = "http://h.com/a/b/";
    rules.dirStructure = dirStructure;
    rules.htmlExtensions = {"htm", "html", "asp", "php", "css", "cgi"};
    return rules;
}

// The expected path when a name is hashed: the stem comes from the address's lookup key, the
// extension is given by the row.
std::string Hashed(const std::string& dir, const std::string& address, const std::string& ext) {
    return kSave + dir + vq::HashedNameStem(vq::LookupKey(address)) + "." + ext;
}

struct MapCase {
    int dirStructure;
    const char* address;
    bool isHtml;
    std::string expected;
};

TEST(LocalPathMapper, LayoutRules) {
    // Layout 0 puts addresses below the start folder straight into the save folder, an address
    // above it into "Upper1" or "Upper2" by how many levels up, and other hosts or branches under
    // the host name; layout 1 always keeps host and full path; layout 2 joins the segments with
    // "_" into one name.
    const MapCase cases[] = {
        {0, "http://h.com/a/b/", true, kSave + "default.htm"},
        {0, "http://h.com/a/b", true, kSave + "default.htm"},
        {1, "http://h.com/a/b/", true, kSave + "h.com/a/b/default.htm"},
        {0, "http://h.com/a/b/c/x.gif", false, kSave + "c/x.gif"},
        {1, "http://h.com/a/b/c/x.gif", false, kSave + "h.com/a/b/c/x.gif"},
        {2, "http://h.com/a/b/c/x.gif", false, kSave + "c_x.gif"},
        {0, "http://h.com/a/b/c/", true, kSave + "c/default.htm"},
        {0, "http://h.com/a/b/c/", false, kSave + "c/default."},
        {0, "http://h.com/", true, kSave + "Upper2/default.htm"},
        {0, "http://h.com/a/", true, kSave + "Upper1/default.htm"},
        {1, "http://h.com/a/", true, kSave + "h.com/a/default.htm"},
        {0, "http://h.com/ab/x.htm", true, kSave + "h.com/ab/x.htm"},
        {0, "http://o.com/img/x.gif", false, kSave + "o.com/img/x.gif"},
        {0, "http://o.com/dir", true, kSave + "o.com/dir/default.htm"},
        {2, "http://o.com/dir", true, kSave + "o.com_dir_default.htm"},
        {2, "http://o.com/dir/", true, kSave + "o.com_dir_default.htm"},
        {0, "mailto:x", true, kSave + "default.htm"},
        {0, "http://h.com/a/b/%41b.htm", true, kSave + "Ab.htm"},
        {0, "http://h.com/a/b/%zzb.htm", true, kSave + "_zzb.htm"},
        {0, "http://h.com/a/b/%2541.htm", true, kSave + "A.htm"},
        {0, "http://h.com/a/b/x%01y.htm", true, kSave + "x_y.htm"},
        {0, "http://h.com/a/b/p.php", true, kSave + "p.php.htm"},
        {0, "http://h.com/a/b/p.htm#top", true, kSave + "p.htm"},
        {0, "http://h.com/a/b/sub/#top", true, kSave + "sub/default.htm"},
        {0, "http://h.com/a/b/a /c.htm", true, kSave + "a_/c.htm"},
        {0, "http://h.com/a/b/x:y|z.gif", false, kSave + "x_y_z.gif"},
        {0, "http://h.com/a/b/c//d.gif", false, kSave + "c/_d.gif"},
        {0, "http://h.com/a/b/sub/page.asp?id=3", true,
         Hashed("sub/", "http://h.com/a/b/sub/page.asp?id=3", "htm")},
        {0, "http://h.com/a/b/sub/style.css?v=1", false,
         Hashed("sub/", "http://h.com/a/b/sub/style.css?v=1", "css")},
    };
    // A folder maps to "default." plus "htm" only for a page; "%2541" decodes twice to "A", while
    // "%zz", control bytes, a space, ":" and "|" become "_"; ".php" gets ".htm" appended; the
    // empty segment of "//" becomes "_"; a query makes the name a hash of the whole address.
    for (const MapCase& c : cases) {
        CVQLocalPathMapper mapper(Rules(c.dirStructure));
        EXPECT_EQ(mapper.Map(c.address, true, c.isHtml).path, c.expected)
            << c.address << " D=" << c.dirStructure;
    }
}

// keepQuery keeps the query in the name with "?" turned into "^".
TEST(LocalPathMapper, OptionsAndFlags) {
    CVQPathRules rules = Rules(0);
    rules.keepQuery = true;
    EXPECT_EQ(CVQLocalPathMapper(rules).Map("http://h.com/a/b/sub/page.asp?id=3", false, true).path,
              kSave + "sub/page.asp^id=3.htm");

    // retainFileNames makes layout 2 keep only the file name, dropping the joined folders.
    rules = Rules(2);
    rules.retainFileNames = true;
    EXPECT_EQ(CVQLocalPathMapper(rules).Map("http://h.com/a/b/c/x.gif", false, false).path,
              kSave + "x.gif");

    rules = Rules(0);
    rules.renameHtml = false;
    EXPECT_EQ(CVQLocalPathMapper(rules).Map("http://h.com/a/b/p.php", false, true).path,
              kSave + "p.php");

    // needsConversion is false for a plain file below the start folder and true for another host,
    // an escaped name or a renamed page.
    CVQLocalPathMapper mapper(Rules(0));
    EXPECT_FALSE(mapper.Map("http://h.com/a/b/c/x.gif", false, false).needsConversion);
    EXPECT_TRUE(mapper.Map("http://o.com/x.gif", false, false).needsConversion);
    EXPECT_TRUE(mapper.Map("http://h.com/a/b/%41.gif", false, false).needsConversion);
    EXPECT_TRUE(mapper.Map("http://h.com/a/b/p.asp", false, true).needsConversion);
}

TEST(LocalPathMapper, LongPathsAreAlwaysHashed) {
    CVQPathRules rules = Rules(0);
    rules.keepQuery = true;
    // A 250-character name is hashed even with keepQuery on, and gets "htm" as extension although
    // the file is a ".gif".
    const std::string address = "http://h.com/a/b/d/" + std::string(250, 'x') + ".gif";
    const std::string path = CVQLocalPathMapper(rules).Map(address, false, false).path;
    EXPECT_EQ(path, Hashed("d/", address, "htm"));
}

// Hostile addresses: whatever the server or page writes, the file lands under the save directory.
TEST(LocalPathMapper, NeverLeavesTheSaveDirectory) {
    const char* hostile[] = {
        "http://h.com/a/b/%2e%2e%2f%2e%2e%2f%2e%2e%2fetc/passwd",
        "http://h.com/a/b/%2E%2E%5C%2E%2E%5Cx.htm",
        "http://h.com/a/b/..%2F..%2F..%2Fx.htm",
        "http://evil.com/../../../../etc/cron.d/x",
        "http://evil.com/a/./../../x",
        "http://h.com/a/b/x/%252e%252e/%252e%252e/%252e%252e/y.htm",
        "http://h.com/a/b/%00/%0a/x.htm",
        "file:///../../etc/passwd",
        "http://h.com/a/b/%2f%2fetc%2fpasswd",
        "http://h.com/a/b/..",
        "http://../../x",
        "..\\..\\x",
        "x*/..#/..#",
    };
    // Every address is mapped in all three layouts; the result must start with the save folder, be
    // non-empty below it and hold no "..", "." or empty segment and no control byte, whatever
    // escapes, backslashes or double encodings the address used.
    for (int d = 0; d <= 2; ++d) {
        CVQLocalPathMapper mapper(Rules(d));
        for (const char* address : hostile) {
            const CVQLocalPath mapped = mapper.Map(address, true, true);
            const std::string& p = mapped.path;
            ASSERT_EQ(p.rfind(kSave, 0), 0u) << address;
            const std::string rel = p.substr(kSave.size());
            EXPECT_FALSE(rel.empty()) << address;
            EXPECT_NE(rel.front(), '/') << address;
            EXPECT_EQ(("/" + rel + "/").find("/../"), std::string::npos) << address << " -> " << p;
            EXPECT_EQ(("/" + rel + "/").find("/./"), std::string::npos) << address << " -> " << p;
            EXPECT_EQ(rel.find("//"), std::string::npos) << address << " -> " << p;
            for (unsigned char c : rel)
                EXPECT_GE(c, 0x20) << address;
        }
    }
    // madeHarmless reports that dropping ".." changed the path.
    EXPECT_TRUE(
        CVQLocalPathMapper(Rules(0)).Map("http://evil.com/../x.htm", false, true).madeHarmless);
}

// A copy made beside its project (mirror URL -o out): the server's names never take the place of
// the project file, its backup, its log or its report, nor add another project file.
TEST(LocalPathMapper, ServerNamesStayClearOfTheProgramsOwnFiles) {
    // ownFiles lists paths the program keeps in the save folder; beyond them, the rows show names
    // ending in ".vqp", ".vqb" or ".vqz" in any case, those followed by ".lock" or ".vqpart" with
    // an optional tail, and "_VQReport" at the top kept clear, while "other.log", "h.com.vqp.htm"
    // and a "_VQReport" in a subfolder stay as they are.
    CVQPathRules rules = Rules(0);
    rules.startDirUrl = "http://h.com/";
    rules.ownFiles = {"h.com.vqp", "h.com.vqb", "h.com.log", "sub/p.log"};
    const CVQLocalPathMapper mapper(rules);
    const std::pair<const char*, std::string> cases[] = {
        {"http://h.com/h.com.vqp", "h.com.vqp_"},
        {"http://h.com/h.com.vqb", "h.com.vqb_"},
        {"http://h.com/H.COM.LOG", "H.COM.LOG_"},
        {"http://h.com/_VQReport/h.com_Report.htm", "_VQReport_/h.com_Report.htm"},
        {"http://h.com/_vqreport/vqlogo.gif", "_vqreport_/vqlogo.gif"},
        {"http://h.com/zzz.vqp", "zzz.vqp_"},
        {"http://h.com/a/b/old.VQB", "a/b/old.VQB_"},
        {"http://h.com/x.vqp/index.htm", "x.vqp_/index.htm"},
        {"http://h.com/h.com.log/", "h.com.log_/default."},
        {"http://h.com/sub/p.log", "sub/p.log_"},
        {"http://h.com/h.com.vqz", "h.com.vqz_"},
        {"http://h.com/h.com.VQP.lock", "h.com.VQP.lock_"},
        {"http://h.com/h.com.vqz.vqpart", "h.com.vqz.vqpart_"},
        {"http://h.com/h.com.vqp.vqpart.X7ab9Z", "h.com.vqp.vqpart.X7ab9Z_"},
        {"http://h.com/h.com.vqp.vqpart.htm", "h.com.vqp.vqpart.htm"},
        {"http://h.com/sub/_VQReport/x.htm", "sub/_VQReport/x.htm"},
        {"http://h.com/other.log", "other.log"},
        {"http://h.com/h.com.vqp.htm", "h.com.vqp.htm"},
    };
    for (const auto& [address, rel] : cases) {
        const CVQLocalPath mapped = mapper.Map(address, false, false);
        EXPECT_EQ(mapped.path, kSave + rel) << address;
        const bool renamed = rel != std::string(address).substr(13);
        EXPECT_EQ(mapped.needsConversion, renamed) << address;
        EXPECT_EQ(mapped.madeHarmless, renamed) << address;
        EXPECT_FALSE(mapper.IsOwnFile(mapped.path.substr(kSave.size()))) << address;
    }
    // IsOwnFile matches the listed names and anything below "_VQReport"; KeepClearOfOwnFiles
    // renames a full path in place and returns true when it did.
    EXPECT_TRUE(mapper.IsOwnFile("h.com.log"));
    EXPECT_TRUE(mapper.IsOwnFile("_VQReport/x.htm"));
    std::string renamed = kSave + "page.vqb";
    EXPECT_TRUE(mapper.KeepClearOfOwnFiles(renamed));
    EXPECT_EQ(renamed, kSave + "page.vqb_");
}

} // namespace
