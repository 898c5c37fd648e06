// A private project is packed as it closes only while no other program holds it: the terminal
// and the window close it through the same rule.
#include "core/export/privacy.h"
#include "core/project/doc.h"
#include "core/project/project_file.h"
#include "core/session/pack_on_close.h"
#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

namespace {

struct PackOnCloseTest : ::testing::Test {
    PackOnCloseTest() {
        doc.EditSettings([&](CVQPrjSettings& s) {
            s.projectDir = dir.File("save/");
            s.encryptProjectFiles = 1;
            s.privacyPassword = "secret";
        });
        EXPECT_TRUE(doc.Save(Path()));
    }
    std::string Path() const { return dir.File("site.vqp"); }

    CVQTempDir dir;
    CVQProgramOptions options;
    CVQDoc doc{options};
    CVQPrivacy privacy{[] { return std::optional<std::string>("secret"); }};
};

TEST_F(PackOnCloseTest, PacksWhenNoOtherProgramHoldsTheProject) {
    ASSERT_TRUE(CVQPackOnClose::Packs(doc));
    CVQPackOnClose pack(doc);
    ASSERT_TRUE(pack.Ready());
    pack.Pack(privacy);
    EXPECT_TRUE(CVQProjectFile::IsEncrypted(Path()));
    // The lock went with the packing: another program may open the project now.
    CVQDoc other(options);
    EXPECT_TRUE(other.LockForDownload(nullptr, Path()));
}

TEST_F(PackOnCloseTest, LeavesAProjectAnotherProgramHoldsAsItIs) {
    CVQDoc other(options);
    ASSERT_TRUE(other.LockForDownload(nullptr, Path()));
    CVQPackOnClose pack(doc);
    EXPECT_FALSE(pack.Ready());
    EXPECT_FALSE(pack.Refusal().empty());
    pack.Pack(privacy);
    EXPECT_FALSE(CVQProjectFile::IsEncrypted(Path()));
}

TEST_F(PackOnCloseTest, AProjectWithoutPrivacyOrFileIsNotPacked) {
    doc.EditSettings([](CVQPrjSettings& s) { s.encryptProjectFiles = 0; });
    EXPECT_FALSE(CVQPackOnClose::Packs(doc));
    CVQDoc unsaved(options);
    unsaved.EditSettings([](CVQPrjSettings& s) { s.encryptDownloadedFiles = 1; });
    EXPECT_FALSE(CVQPackOnClose::Packs(unsaved));
}

} // namespace
