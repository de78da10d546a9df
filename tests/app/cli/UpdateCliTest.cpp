// quorvane-cli update end to end: the built program against a real FTP
// server on loopback, in a scratch working directory.
#include "tests/app/update/UpdateServerFixture.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>

namespace quorvane::app {
namespace {

using test::GeneratedListFile;
using test::ReadBytes;
using test::UpdateServer;
using test::WriteBytes;

struct CliRun {
    int exitCode = -1;
    std::string out;
    std::string err;
};

CliRun Cli(const ::quorvane::test::TempDir& dir, const std::string& arguments)
{
    const std::string command = "cd '" + dir.Path().string() +
                                "' && '" QUORVANE_BINARY_DIR "/app/quorvane-cli' update " + arguments + " 2>stderr.txt";
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = ReadBytes(dir.Path() / "stderr.txt");
    return run;
}

TEST(UpdateCli, InstallsThenReportsUpToDateAndRefusesABadUrl)
{
    const std::string remote = GeneratedListFile("8", 5);
    UpdateServer server(remote);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    WriteBytes(dir.Path() / "gcmList.xml", GeneratedListFile("7", 1));

    const CliRun first = Cli(dir, "--update-server '" + server.Url() + "'");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("gcmList.xml"), std::string::npos) << first.out;
    EXPECT_EQ(first.err, "Connecting...\nLocating DIR...\nUNIX Type: L8\nGetting FTP file lists...\n"
                         "List Version [7] GCM's [1] [Good: 0] [Bad: 0]\nDisconnecting...\nUpdating...\nDone...\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);

    const CliRun second = Cli(dir, "--update-server='" + server.Url() + "'");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("Disconnecting...\nYour version is already up to date.\n"), std::string::npos)
        << second.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "gcmList.BAK"));

    const CliRun bad = Cli(dir, "--update-server ftp://nobody@127.0.0.1/");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("Malformed update server URL"), std::string::npos) << bad.err;

    // A refused login is a failure with the server's text.
    const CliRun refused = Cli(
        dir, "--update-server 'ftp://lists:wrong@127.0.0.1:" + server.Url().substr(server.Url().rfind(':') + 1) + "'");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Connecting...\n"), std::string::npos) << refused.err;
}

} // namespace
} // namespace quorvane::app
