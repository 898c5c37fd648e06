// velloquin-cli schedule: the desktop program's schedule listed, and an entry's systemd units
// printed (the tests never install them).
#include "platform/registry.h"
#include "tests/cli/cli_fixture.h"

namespace {

// Each test starts from a schedule of two entries in the desktop program's registry file, which is
// kept in the fixture's temporary folder.
class ScheduleCommandTest : public CliTest {
protected:
    ScheduleCommandTest() {
        CVQRegistry registry(m_dir.File("config/Kestrova/Velloquin.conf"));
        // This is the count of entries, so entry 3 lies past it and the last run below fails.
        registry.WriteInt("Schedule", "ProjectQuant", 2);
        registry.WriteString("Schedule", "FieName01", "/home/ann/news site.vqp");
        registry.WriteInt("Schedule", "Data01", 2 | 5 << 16); // weekly, Friday
        // The listing expects 06:30:00 from the 6 shifted by 16 bits and the 30 shifted by 8 bits.
        registry.WriteInt("Schedule", "Time01", 30 << 8 | 6 << 16);
        registry.WriteString("Schedule", "FieName02", "/home/ann/more.vqp");
        registry.WriteInt("Schedule", "Data02", 6); // following the first
        // The entries must be on disk before the command started by Run reads them.
        registry.Flush();
    }
};

TEST_F(ScheduleCommandTest, ListsTheEntriesAndPrintsTheUnitsOfOne) {
    const CVQCliResult list = Run({"schedule"});
    EXPECT_EQ(list.code, 0) << list.err;
    EXPECT_EQ(list.out, "1  Weekly Friday 06:30:00  /home/ann/news site.vqp\n"
                        "2  Following Previous  /home/ann/more.vqp\n");

    // Entry 1 is weekly, so its timer runs on Fridays at the stored time. The program path and the
    // project path, which holds a space, are both quoted in ExecStart.
    const CVQCliResult units = Run({"schedule", "--units", "1"});
    EXPECT_EQ(units.code, 0) << units.err;
    EXPECT_THAT(units.out, testing::HasSubstr("OnCalendar=Fri *-*-* 06:30:00\n"));
    EXPECT_THAT(units.out, testing::HasSubstr("ExecStart=\"" + std::string(VQ_CLI_PATH) +
                                              "\" download \"/home/ann/news site.vqp\"\n"));

    // An entry that only follows another has no time of its own, so the command refuses it and
    // exits with 1.
    const CVQCliResult following = Run({"schedule", "--units", "2"});
    EXPECT_EQ(following.code, 1);
    EXPECT_THAT(following.err,
                testing::HasSubstr("Only a Daily, Weekly, Monthly, Yearly or Every"));
    const CVQCliResult missing = Run({"schedule", "--units", "3"});
    EXPECT_EQ(missing.code, 1);
    EXPECT_THAT(missing.err, testing::HasSubstr("The schedule has no entry 3."));
}

} // namespace
