// The terminal front end's command line as a new user types it: an address in the command's
// place, misspelt commands, malformed addresses, the version, switches without a project, the
// folder of a new project and damaged project files.
#include "core/project/doc.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/http_test_server.h"
#include "tests/support/test_files.h"

#include <filesystem>
#include <sstream>

namespace fs = std::filesystem;

namespace {

using ::testing::HasSubstr;
using ::testing::Not;

struct CommandLine : CliTest {
    // Nothing beside the test's own work folder was made.
    bool WorkFolderIsEmpty() const { return fs::is_empty(m_dir.File("work")); }
};

TEST_F(CommandLine, WhatCannotRunIsRefusedBeforeAnythingIsMade) {
    const struct {
        std::vector<std::string> args;
        const char* message;
    } cases[] = {
        {{"mirrror", "x"}, "unknown command 'mirrror'"},
        {{"htp:/x"}, "'htp:/x' is not a web address: it begins with 'htp:'"},
        {{"mirror", "http://"}, "'http://' is not a web address: it names no server"},
        {{"not a url"}, "no server name holds the characters of 'not a url'"},
        {{"new", "site.test:99999"}, "the port '99999' is not a number from 1 to 65535"},
        {{"new", "mailto:joe@site.test"}, "it begins with 'mailto:'"},
        {{"-D"}, "No project file was named"},
        {{"-d", "-e"}, "No project file was named"},
    };
    for (const auto& c : cases) {
        const CVQCliResult r = Run(c.args);
        EXPECT_EQ(r.code, 1) << c.message;
        EXPECT_THAT(r.err, HasSubstr(c.message));
    }
    EXPECT_TRUE(WorkFolderIsEmpty());

    for (const char* flag : {"-V", "--version"}) {
        const CVQCliResult version = Run({flag});
        EXPECT_EQ(version.code, 0);
        EXPECT_EQ(version.out, "velloquin-cli 5.0\n");
    }
}

// An address where the command stands copies the site, as "mirror" does.
TEST_F(CommandLine, AnAddressAloneMirrorsTheSite) {
    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort()) + "/";
    const CVQCliResult r = Run({nowhere, "-o", "copy"});
    EXPECT_THAT(r.out, HasSubstr("Created the project"));
    EXPECT_TRUE(fs::is_regular_file(Path("copy/127.0.0.1.vqp")));
    // The server is not there: a copy without a file says so, in words.
    EXPECT_EQ(r.code, 1);
    EXPECT_THAT(r.out, HasSubstr("Error ('Connection refused (127.0.0.1:"));
    EXPECT_THAT(r.out, Not(HasSubstr("Download is Completed")));
}

// The common settings have flags of their own, with the ranges of --set.
TEST_F(CommandLine, FlagsForTheCommonSettings) {
    const CVQCliResult r =
        Run({"new", "lamps.test", "-o", "lamps.vqp", "--depth", "2", "--max-files", "10",
             "--max-size", "1.5M", "--threads", "7", "--no-delete"});
    ASSERT_EQ(r.code, 0) << r.err;
    CVQProgramOptions options;
    CVQDoc doc(options);
    doc.SetUserPresent(false);
    ASSERT_TRUE(doc.Load(Path("lamps.vqp")));
    const CVQPrjSettings s = *doc.Settings();
    EXPECT_EQ(std::make_pair(s.limL, s.maxL), std::make_pair(1, 2));
    EXPECT_EQ(std::make_pair(s.limFq, s.maxFq), std::make_pair(1, 10u));
    EXPECT_EQ(s.limDs, 1);
    EXPECT_EQ(s.maxDs, 1.5 * 1024 * 1024);
    EXPECT_EQ(s.threads, 7);
    EXPECT_EQ(s.delOutdated, 0);

    EXPECT_THAT(Run({"new", "x.test", "--max-size", "12 parsecs"}).err,
                HasSubstr("'12 parsecs' is not a size"));
    EXPECT_THAT(Run({"new", "x.test", "--threads", "0"}).err, HasSubstr("VQ_THREADS takes 1-100"));
    EXPECT_THAT(Run({"new", "x.test", "--depth", "40000"}).err,
                HasSubstr("VQ_MAX_L takes 0-32000"));
}

// Help that a terminal of 80 columns shows whole, the keys --set takes, and the quiet run.
TEST_F(CommandLine, HelpKeysAndQuiet) {
    for (const char* command : {"", "new", "mirror", "download", "tree", "convert", "keys"}) {
        std::vector<std::string> args = {"--help"};
        if (*command)
            args.insert(args.begin(), command);
        const CVQCliResult help = Run(args);
        EXPECT_EQ(help.code, 0);
        std::istringstream lines(help.out);
        for (std::string line; std::getline(lines, line);)
            EXPECT_LE(line.size(), 80u) << command << ": " << line;
    }
    const CVQCliResult keys = Run({"keys"});
    EXPECT_EQ(keys.code, 0);
    EXPECT_THAT(keys.out, HasSubstr("VQ_THREADS  (1-100)\n    Files downloaded at the same time"));
    EXPECT_THAT(keys.out, HasSubstr("VQ_URL_FILTER  (text)"));

    const std::string nowhere =
        "http://127.0.0.1:" + std::to_string(CVQTestHttpServer::UnusedPort()) + "/";
    const CVQCliResult quiet = Run({"--quiet", "mirror", nowhere, "-o", "q"});
    EXPECT_EQ(quiet.code, 1);
    EXPECT_EQ(quiet.out, "");
    EXPECT_THAT(quiet.err, HasSubstr("Nothing could be downloaded"));
}

// Projects made with the defaults keep their files apart.
TEST_F(CommandLine, EveryNewProjectGetsAFolderOfItsOwn) {
    ASSERT_EQ(Run({"new", "one.test"}).code, 0);
    ASSERT_EQ(Run({"new", "two.test"}).code, 0);
    CVQProgramOptions options;
    CVQDoc one(options), two(options);
    one.SetUserPresent(false);
    two.SetUserPresent(false);
    ASSERT_TRUE(one.Load(Path("one.test.vqp")));
    ASSERT_TRUE(two.Load(Path("two.test.vqp")));
    EXPECT_TRUE(one.Settings()->projectDir.ends_with("/one.test/")) << one.Settings()->projectDir;
    EXPECT_TRUE(two.Settings()->projectDir.ends_with("/two.test/")) << two.Settings()->projectDir;
}

// Every command treats a damaged project file alike: it names the backup, loads it only when
// asked, and says that it did.
TEST_F(CommandLine, ADamagedProjectOffersItsBackup) {
    ASSERT_EQ(Run({"new", "lamps.test", "-o", "lamps.vqp"}).code, 0);
    fs::copy_file(Path("lamps.vqp"), Path("lamps.vqb"));
    vq::test::WriteFile(Path("lamps.vqp"), "Velloquin Project File v1.0 and then rubbish");
    for (const std::vector<std::string>& args : {std::vector<std::string>{"tree", "lamps.vqp"},
                                                 std::vector<std::string>{"download", "lamps.vqp"},
                                                 std::vector<std::string>{"convert", "lamps.vqp"},
                                                 std::vector<std::string>{"lamps.vqp", "-d"}}) {
        const CVQCliResult r = Run(args);
        EXPECT_EQ(r.code, 1) << args[0];
        EXPECT_THAT(r.err, HasSubstr("--use-backup")) << args[0];
        EXPECT_THAT(r.err + r.out, Not(HasSubstr("Do you want"))) << args[0];
    }
    const CVQCliResult loaded = Run({"tree", "lamps.vqp", "--use-backup"});
    EXPECT_EQ(loaded.code, 0) << loaded.err;
    EXPECT_THAT(loaded.err, HasSubstr("Loaded the backup copy"));
    EXPECT_THAT(loaded.out, HasSubstr("lamps.test"));
    EXPECT_EQ(Run({"tree", "lamps.vqp"}).code, 0) << "the backup replaced the damaged file";
}

} // namespace
