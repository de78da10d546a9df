// quorvane-cli reports end to end: review and merge of hand-written reports
// against a small Main List, and fetch from pyftpdlib with a keepers' account.
#include "tests/support/CliRun.h"
#include "tests/support/FtpServerProcess.h"
#include "tests/support/ListFiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace quorvane::app {
namespace {

using ::quorvane::test::Cli;
using ::quorvane::test::CliRun;
using ::quorvane::test::TempDir;
using Records = std::vector<std::vector<std::string>>;

/// The field lines of a record; an empty `id` leaves GAMEID out.
std::vector<std::string> Game(const std::string& id, const std::string& name, const std::string& good,
                              const std::string& notes = "n", const std::string& nick = "t",
                              const std::string& size = "9")
{
    std::vector<std::string> fields = {"<GAMENAME>" + name + "</GAMENAME>"};
    if (!id.empty())
        fields.push_back("<GAMEID>" + id + "</GAMEID>");
    for (const std::string& line :
         {"<NOTES>" + notes + "</NOTES>", "<SSIZE>" + size + "</SSIZE>", "<GOOD>" + good + "</GOOD>",
          "<NICK>" + nick + "</NICK>", std::string("<INST>i</INST>")})
        fields.push_back(line);
    return fields;
}

/// The Main List the reports are reviewed against.
const Records MainRecords = {Game("A1", "Alpha", "1"), Game("B2", "Beta", "2"), Game("C3", "Gamma", "1"),
                             Game("D4", "Delta", "0")};

void WriteMainList(const TempDir& folder)
{
    folder.Write("gcmList.xml", test::ListFile("7", MainRecords));
}

TEST(ReportsCli, ReviewTellsEachKindAndCountsTheUnreadable)
{
    TempDir folder;
    WriteMainList(folder);
    folder.Write("reports/custGCMList-1.xml",
                 test::ListFile("000", Records{Game("A1", "Alpha", "1", "n", "ann"),            // confirms
                                               Game(" b2\t", "Beta", "1", "n", "ann"),          // contradicts
                                               Game("C3", "Gamma", "1", "boots slowly", "ann"), // adds notes
                                               Game("Z9", "Zeta", "2", "n", "ann"),             // new
                                               Game("D4", "Delta", "1", "n", "ann"),            // the list's flag
                                               Game("A1", "Alpha", "yes", "n", "ann")}));       // the report's flag
    // Only a name: matched by it, blanks around it dropped.
    folder.Write("reports/custGCMList-2.xml", test::ListFile("000", Records{Game("", " Beta ", "2", "n", "bob")}));
    folder.Write("reports/custGCMList-3.xml", "<IMAGE><GCM>");
    folder.Write("reports/custGCMList-4.xml", test::ListFile("000", ""));
    folder.Write("reports/notes.txt", "not a report");

    const CliRun run = Cli(folder, "reports review");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    const std::string unreadable = "reports/custGCMList-3.xml\tunreadable\t";
    ASSERT_EQ(run.out.substr(0, unreadable.size()), unreadable) << run.out;
    const std::string rest = run.out.substr(run.out.find("reports/custGCMList-4.xml"));
    EXPECT_EQ(rest, "reports/custGCMList-4.xml\tunreadable\tno records\n"
                    "reports/custGCMList-1.xml\tann\tA1\tAlpha\tconfirms\t1\t1\n"
                    "reports/custGCMList-1.xml\tann\t b2\\t\tBeta\tcontradicts\t2\t1\n"
                    "reports/custGCMList-1.xml\tann\tC3\tGamma\tadds-notes\t1\t1\n"
                    "reports/custGCMList-1.xml\tann\tZ9\tZeta\tnew\t\t2\n"
                    "reports/custGCMList-1.xml\tann\tD4\tDelta\tunclear\t0\t1\n"
                    "reports/custGCMList-1.xml\tann\tA1\tAlpha\tunclear\t1\tyes\n"
                    "reports/custGCMList-2.xml\tbob\t\t Beta \tconfirms\t2\t2\n"
                    "Reports [4] Records [7] New [1] Confirm [2] Contradict [1] Adds notes [1] Unclear [2] "
                    "Unreadable [2]\n");

    // A report named outright; none that can be read fails the command.
    EXPECT_EQ(Cli(folder, "reports review reports/custGCMList-2.xml").exitCode, 0);
    const CliRun none = Cli(folder, "reports review reports/custGCMList-3.xml reports/gone.xml");
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_NE(none.out.find("reports/gone.xml\tunreadable\tNo such file or directory\n"), std::string::npos);
}

TEST(ReportsCli, MergeTakesTheAcceptedKindsLeavesDisagreementsOutAndRevertUndoesIt)
{
    TempDir folder;
    WriteMainList(folder);
    folder.Write(
        "reports/custGCMList-1.xml",
        test::ListFile("000", Records{Game("B2", "Beta", "1", "boots now", "ann", "?"),
                                      Game("C3", "Gamma", "1", "slow", "ann", "3"), Game("Z9", "Zeta", "2", "n", "ann"),
                                      Game("A1", "Alpha", "2", "x", "ann"), Game("D4", "Delta", "1", "n", "ann")}));
    folder.Write("reports/custGCMList-2.xml", test::ListFile("000", Records{Game("A1", "Alpha", "1", "fine", "bob")}));
    const std::string before = folder.Read("gcmList.xml");

    struct Case {
        const char* what;
        std::string arguments;
        int exitCode;
        std::string out;
        std::string err;
    } usage[] = {
        {"no version", "--accept all", 2, "", "quorvane-cli reports: merge needs --version V\n"},
        {"the list's version", "--accept all --version 7", 1, "", "The list already has version 7.\n"},
        {"an unknown kind", "--accept new,odd --version 8", 2, "", "quorvane-cli reports: unknown kind \"odd\""},
    };
    for (const Case& c : usage) {
        SCOPED_TRACE(c.what);
        const CliRun run = Cli(folder, "reports merge " + c.arguments);
        EXPECT_EQ(run.exitCode, c.exitCode);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err.substr(0, c.err.size()), c.err);
        EXPECT_EQ(folder.Read("gcmList.xml"), before);
    }

    // Alpha: one report says it does not boot (contradicts), the other that it
    // boots with other notes: left out. Delta's list flag is unclear.
    const CliRun merged = Cli(folder, "reports merge --accept all --version 8");
    ASSERT_EQ(merged.exitCode, 0) << merged.err;
    EXPECT_EQ(merged.out, "2 reports disagree on A1: use --prefer FILE or leave it out.\n"
                          "Changes [3] New [1] Removed [0] Now boot [1] No longer boot [0] Changed [1]\n");
    EXPECT_EQ(folder.Read("gcmList.previous.xml"), before);
    // `changes` reads the written lists and agrees with the merge's own count.
    EXPECT_EQ(Cli(folder, "changes").out, "new\tZ9\tZeta\t\tdoes not boot\t\n"
                                          "now boots\tB2\tBeta\tdoes not boot\tboots\tnotes,nick\n"
                                          "changed\tC3\tGamma\tboots\tboots\tnotes\n"
                                          "Changes [3] New [1] Removed [0] Now boot [1] No longer boot [0] "
                                          "Changed [1]\n");
    EXPECT_EQ(Cli(folder, "summary").out, "List Version [8] GCM's [5] [Good: 3] [Bad: 2]\n");
    // The size "?" names none, so Beta keeps its own.
    EXPECT_NE(folder.Read("gcmList.xml")
                  .find("<GAMENAME>Beta</GAMENAME>\r\n<GAMEID>B2</GAMEID>\r\n"
                        "<NOTES>boots now</NOTES>\r\n<SSIZE>9</SSIZE>\r\n<GOOD>1</GOOD>\r\n"
                        "<NICK>ann</NICK>\r\n"),
              std::string::npos);

    // revert brings the list back; the preferred report then settles Alpha,
    // and adds-notes keeps the list's flag and nick.
    EXPECT_EQ(Cli(folder, "revert").exitCode, 0);
    EXPECT_EQ(folder.Read("gcmList.xml"), before);
    const CliRun preferred =
        Cli(folder, "reports merge reports --accept adds-notes,contradicts --version 9 --prefer custGCMList-2.xml");
    ASSERT_EQ(preferred.exitCode, 0) << preferred.err;
    EXPECT_EQ(preferred.out, "Changes [3] New [0] Removed [0] Now boot [1] No longer boot [0] Changed [2]\n");
    EXPECT_EQ(Cli(folder, "changes").out, "now boots\tB2\tBeta\tdoes not boot\tboots\tnotes,nick\n"
                                          "changed\tA1\tAlpha\tboots\tboots\tnotes\n"
                                          "changed\tC3\tGamma\tboots\tboots\tnotes\n"
                                          "Changes [3] New [0] Removed [0] Now boot [1] No longer boot [0] "
                                          "Changed [2]\n");
}

TEST(ReportsCli, FetchBringsNewReportsOnceMovesThemAsideAndSkipsWhatIsNoReport)
{
    TempDir server;
    const std::filesystem::path incoming = server.Path() / "incoming";
    const std::string report = test::ListFile("000", Records{Game("Z9", "Zeta", "1")});
    server.Write("incoming/custGCMList-20261201T000000Z-00000001.xml", report);
    server.Write("incoming/custGCMList-20261201T000001Z-00000002.xml", report + " ");
    server.Write("incoming/readme.txt", "not a report");
    server.Write("incoming/custGCMList-..x.xml", report);
    server.Write("incoming/custGCMList-big.xml", std::string(1024 * 1024 + 1, ' '));
    test::PyftpdlibOptions options;
    options.Root = server.Path().string();
    options.WriteOnly = "incoming";
    options.Keeper = "keeper:k33p";
    const test::FtpServerProcess ftpd = test::FtpServerProcess::StartPyftpdlib(options);
    const std::string url = "ftp://keeper:k33p@127.0.0.1:" + std::to_string(ftpd.Port()) + "/incoming/";

    TempDir folder;
    const CliRun first = Cli(folder, "reports fetch --reports-server " + url);
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_EQ(first.out, "Fetched 2 reports (" + std::to_string(2 * report.size() + 1) + " bytes) into reports/.\n");
    EXPECT_NE(first.err.find("Skipped custGCMList-..x.xml: not a plain file name.\n"), std::string::npos) << first.err;
    EXPECT_NE(first.err.find("Skipped custGCMList-big.xml: larger than 1 MiB.\n"), std::string::npos) << first.err;
    EXPECT_EQ(first.err.find("readme"), std::string::npos) << first.err;
    EXPECT_EQ(::quorvane::test::NamesIn(folder.Path() / "reports"),
              (std::vector<std::string>{"custGCMList-20261201T000000Z-00000001.xml",
                                        "custGCMList-20261201T000001Z-00000002.xml"}));
    EXPECT_EQ(folder.Read("reports/custGCMList-20261201T000000Z-00000001.xml"), report);

    // The second fetch finds nothing new; a third one, after a new report
    // arrived, fetches it and moves it into a folder it makes.
    EXPECT_EQ(Cli(folder, "reports fetch --reports-server " + url).out, "Fetched 0 reports (0 bytes) into reports/.\n");
    server.Write("incoming/custGCMList-20261201T000002Z-00000003.xml", report);
    const CliRun moved = Cli(folder, "reports fetch --move-to processed --reports-server " + url);
    EXPECT_EQ(moved.exitCode, 0) << moved.err;
    EXPECT_EQ(moved.out, "Fetched 1 reports (" + std::to_string(report.size()) + " bytes) into reports/.\n");
    EXPECT_EQ(::quorvane::test::NamesIn(incoming / "processed"),
              std::vector<std::string>{"custGCMList-20261201T000002Z-00000003.xml"});
    EXPECT_EQ(::quorvane::test::NamesIn(folder.Path() / "reports").size(), 3u);
    WriteMainList(folder);
    const CliRun review = Cli(folder, "reports review");
    EXPECT_EQ(review.exitCode, 0) << review.err;
    EXPECT_NE(review.out.find("Reports [3] Records [3] New [3] "), std::string::npos) << review.out;
}

} // namespace
} // namespace quorvane::app
