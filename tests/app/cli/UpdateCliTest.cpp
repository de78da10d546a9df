// quorvane-cli update end to end: the built program against a real FTP
// server on loopback, in a scratch working directory.
#include "tests/app/update/UpdateServerFixture.h"
#include "tests/support/LoopbackAddress.h"
#include "tests/support/PrivateNetwork.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <iostream>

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

/// Runs quorvane-cli update in `dir`; `wrapper` (e.g. "unshare -rn") runs it.
CliRun Cli(const ::quorvane::test::TempDir& dir, const std::string& arguments, const std::string& wrapper = {})
{
    const std::string command = "cd '" + dir.Path().string() + "' && " + wrapper +
                                " '" QUORVANE_BINARY_DIR "/app/quorvane-cli' update " + arguments + " 2>stderr.txt";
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
    const CliRun unbracketed = Cli(dir, "--update-server ftp://u:p@::1/pub/");
    EXPECT_EQ(unbracketed.exitCode, 2);
    EXPECT_NE(
        unbracketed.err.find("Malformed update server URL \"ftp://u:p@::1/pub/\": an IPv6 address must be in brackets"),
        std::string::npos)
        << unbracketed.err;

    // A refused login is a failure with the server's text.
    const CliRun refused = Cli(
        dir, "--update-server 'ftp://lists:wrong@127.0.0.1:" + server.Url().substr(server.Url().rfind(':') + 1) + "'");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Connecting...\n"), std::string::npos) << refused.err;
}

TEST(UpdateCli, InstallsFromServersThatAllowOnlyOneModeOrSitBehindNatOrOnIpv6)
{
    using test::ServerKind;
    const bool ipv6 = ::quorvane::test::HasIpv6Loopback();
    const struct Case {
        const char* name;
        ServerKind kind;
        bool needsIpv6;
    } cases[] = {
        {"passive only", ServerKind::VsftpdPassiveOnly, false},  {"active only", ServerKind::VsftpdActiveOnly, false},
        {"behind NAT", ServerKind::PyftpdlibBehindNat, false},   {"EPSV only", ServerKind::PyftpdlibEpsvOnly, false},
        {"pyftpdlib on [::1]", ServerKind::PyftpdlibIpv6, true}, {"vsftpd on [::1]", ServerKind::VsftpdIpv6, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsIpv6 && !ipv6) {
            std::cout << "[  SKIPPED ] " << c.name << ": the loopback has no IPv6 address (::1) here\n";
            continue;
        }
        const std::string remote = GeneratedListFile("8", 5);
        UpdateServer server(remote, {}, c.kind);
        ::quorvane::test::TempDir dir{"quorvane-cli-update"};
        WriteBytes(dir.Path() / "gcmList.xml", GeneratedListFile("7", 1));
        const CliRun run = Cli(dir, "--update-server '" + server.Url() + "'");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("gcmList.xml"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "Connecting...\nLocating DIR...\nUNIX Type: L8\nGetting FTP file lists...\n"
                           "List Version [7] GCM's [1] [Good: 0] [Bad: 0]\nDisconnecting...\nUpdating...\nDone...\n");
        EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);
    }
}

TEST(UpdateCli, InstallsFromAServerWhoseNameHasOnlyAnIpv6Address)
{
    if (!::quorvane::test::InPrivateNetwork()) {
        const int code =
            ::quorvane::test::RerunInPrivateNetwork("UpdateCli.InstallsFromAServerWhoseNameHasOnlyAnIpv6Address",
                                                    {"127.0.0.1 localhost\n::1 lists6.quorvane.test\n", {}, false});
        if (code == ::quorvane::test::PrivateNetworkUnavailable)
            GTEST_SKIP() << "cannot create a private network namespace (unshare -rmn) here";
        EXPECT_EQ(code, 0) << "the test failed in its private network; its output is above";
        return;
    }
    if (!::quorvane::test::HasIpv6Loopback())
        GTEST_SKIP() << "the loopback has no IPv6 address (::1) here";
    const std::string remote = GeneratedListFile("8", 5);
    UpdateServer server(remote, {}, test::ServerKind::PyftpdlibIpv6);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    WriteBytes(dir.Path() / "gcmList.xml", GeneratedListFile("7", 1));
    const CliRun run = Cli(dir, "--update-server '" + server.Url("lists6.quorvane.test") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Connecting...\nLocating DIR...\nUNIX Type: L8\nGetting FTP file lists...\n"
                       "List Version [7] GCM's [1] [Good: 0] [Bad: 0]\nDisconnecting...\nUpdating...\nDone...\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);
}

TEST(UpdateCli, WithoutANetworkTheHostIsNotFound)
{
    // An empty network namespace has no route and no name server.
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cannot create an empty network namespace (unshare -rn) here";
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    const CliRun run = Cli(dir, "--update-server ftp://lists:x@lists.quorvane.example/pub/lists/Other/", "unshare -rn");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_NE(run.err.find("Connecting...\nSocket Error # 11001\r\nHost not found.\n"), std::string::npos) << run.err;
}

} // namespace
} // namespace quorvane::app
