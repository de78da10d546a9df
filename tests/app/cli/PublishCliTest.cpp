// quorvane-cli publish end to end: the built program against pyftpdlib and
// vsftpd, a server that refuses to rename over a file, a player downloading
// while a publish runs, and an interrupt during the upload.
#include "net/ftp/FtpClient.h"
#include "tests/support/CliRun.h"
#include "tests/support/FtpServerProcess.h"
#include "tests/support/ListFiles.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/UpdateScript.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

namespace quorvane::app {
namespace {

using ::quorvane::test::Cli;
using ::quorvane::test::CliRun;
using ::quorvane::test::FtpServerProcess;
using ::quorvane::test::TempDir;

const std::string Published = "Published list version 8 (5 records).\n";

TEST(PublishCli, RenamesTheUploadOverTheListAndRefusesTheSameVersionBeforeUploading)
{
    const std::string oldList = test::GeneratedListFile("7", 3);
    const std::string newList = test::GeneratedListFile("8", 5);
    struct Case {
        const char* name;
        bool vsftpd;
        std::vector<std::string> faults;
        /// Whether the server holds a list before the publish.
        bool hasList;
        std::string out;
        /// Empty: the publish succeeds. Else a part of its error; the
        /// server's list stays as it was, alone.
        std::string error = {};
    };
    const Case cases[] = {
        {"pyftpdlib", false, {}, true, Published},
        {"pyftpdlib without a list yet", false, {}, false, Published},
        {"pyftpdlib refusing the rename over the list",
         false,
         {"RNTO=550x1"},
         true,
         "The server does not rename over a file: the old list was moved aside, then deleted.\n" + Published},
        {"vsftpd", true, {}, true, Published},
        {"pyftpdlib refusing every rename", false, {"RNTO=550"}, true, "", "Injected fault for RNTO."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("publish-root");
        std::filesystem::create_directories(root.Path() / "pub/lists");
        if (c.hasList)
            root.Write("pub/lists/gcmList.xml", oldList);
        TempDir work("publish-work");
        std::string account = "quorvane:secret";
        std::vector<FtpServerProcess> servers;
        if (c.vsftpd) {
            account = "anonymous:x";
            servers.push_back(FtpServerProcess::StartVsftpd(
                root.Path().string(), work.Path().string(),
                {"write_enable=YES", "anon_upload_enable=YES", "anon_other_write_enable=YES", "anon_umask=022"}));
        } else {
            test::PyftpdlibOptions options;
            options.Root = root.Path().string();
            options.Faults = c.faults;
            servers.push_back(FtpServerProcess::StartPyftpdlib(options));
        }
        const std::string url =
            "ftp://" + account + "@127.0.0.1:" + std::to_string(servers.front().Port()) + "/pub/lists/";

        TempDir desk("publish-desk");
        desk.Write("gcmList.xml", newList);
        const std::string command = "publish --publish-server " + test::Quoted(url);
        const CliRun run = Cli(desk, command, "env XDG_CONFIG_HOME=config");
        EXPECT_EQ(run.exitCode, c.error.empty() ? 0 : 1) << run.err;
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(::quorvane::test::NamesIn(root.Path() / "pub/lists"), std::vector<std::string>{"gcmList.xml"});
        EXPECT_TRUE(root.Read("pub/lists/gcmList.xml") == (c.error.empty() ? newList : oldList));
        if (!c.error.empty()) {
            EXPECT_NE(run.err.find(c.error), std::string::npos) << run.err;
            continue;
        }

        // The same version again: refused once the server's list was read,
        // before anything is uploaded.
        const CliRun again = Cli(desk, command, "env XDG_CONFIG_HOME=config");
        EXPECT_EQ(again.exitCode, 1);
        EXPECT_EQ(again.out, "");
        EXPECT_NE(again.err.find("The server already has list version 8.\n"), std::string::npos) << again.err;
        EXPECT_EQ(again.err.find("Uploading"), std::string::npos) << again.err;
    }

    // Nothing that is no list with a version and a record leaves the desk.
    TempDir desk("publish-desk");
    for (const auto& [file, error] : {std::pair<std::string, std::string>{test::ListFile("", test::GcmRecord("A", "1")),
                                                                          "The list has no version number.\n"},
                                      {test::ListFile("9", std::string()), "The list has no records.\n"}}) {
        desk.Write("gcmList.xml", file);
        const CliRun refused =
            Cli(desk, "publish --publish-server ftp://a:b@127.0.0.1:1/pub/", "env XDG_CONFIG_HOME=config");
        EXPECT_EQ(refused.exitCode, 1);
        EXPECT_EQ(refused.err, error);
    }
}

TEST(PublishCli, AServerThatRefusesToRenameOverTheListGetsTheOldOneMovedAsideThenDeleted)
{
    const std::string oldList = test::GeneratedListFile("7", 3);
    const std::string newList = test::GeneratedListFile("8", 5);
    test::ScriptedPeer peer;
    test::ScriptUpdateUpToCwd(peer, "pub/lists/").Reply("250 ok");
    test::ScriptDownloadStart(peer, "213 " + std::to_string(oldList.size()))
        .SendData(oldList)
        .CloseData()
        .Reply("226 done")
        .Expect("PASV")
        .ReplyPassive()
        .AcceptData()
        .ExpectPrefix("STOR gcmList.xml.upload-")
        .Reply("150 go on")
        .ExpectData(newList)
        .CloseData()
        .Reply("226 stored")
        .ExpectPrefix("SIZE gcmList.xml.upload-")
        .Reply("213 " + std::to_string(newList.size()))
        .ExpectPrefix("RNFR gcmList.xml.upload-")
        .Reply("350 ready")
        .Expect("RNTO gcmList.xml")
        .Reply("553 gcmList.xml exists.")
        .Expect("RNFR gcmList.xml")
        .Reply("350 ready")
        .ExpectPrefix("RNTO gcmList.xml.old-")
        .Reply("250 moved")
        .ExpectPrefix("RNFR gcmList.xml.upload-")
        .Reply("350 ready")
        .Expect("RNTO gcmList.xml")
        .Reply("250 moved")
        .ExpectPrefix("DELE gcmList.xml.old-")
        .Reply("250 deleted")
        .ExpectClosed();
    peer.Start();
    TempDir desk("publish-desk");
    desk.Write("gcmList.xml", newList);
    const CliRun run =
        Cli(desk, "publish --publish-server ftp://lists:x@127.0.0.1:" + std::to_string(peer.Port()) + "/pub/lists/",
            "env XDG_CONFIG_HOME=config");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out,
              "The server does not rename over a file: the old list was moved aside, then deleted.\n" + Published);
    ASSERT_TRUE(peer.Finish()) << peer.Failure();
    // One upload name throughout, and the old list deleted under the name it was moved to.
    const std::vector<std::string> lines = peer.Received();
    const auto named = [&lines](const std::string& prefix) {
        std::vector<std::string> names;
        for (const std::string& line : lines) {
            if (line.rfind(prefix, 0) == 0)
                names.push_back(line.substr(line.find(' ') + 1));
        }
        return names;
    };
    const std::vector<std::string> stored = named("STOR ");
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(named("RNFR gcmList.xml.upload-"), std::vector<std::string>(2, stored.front()));
    EXPECT_EQ(named("DELE "), named("RNTO gcmList.xml.old-"));
}

/// A player's download of the list, over one connection kept open.
class Player {
public:
    explicit Player(int port)
    {
        ftp_.SetHost("127.0.0.1");
        ftp_.SetPort(port);
        ftp_.Username = "quorvane";
        ftp_.Password = "secret";
        ftp_.Passive = true;
        ftp_.ReadTimeout = 10000;
        ftp_.OpenConnection();
        ftp_.ChangeDirectory("pub/lists/");
    }
    std::string Download()
    {
        std::ostringstream bytes;
        ftp_.RetrieveToStream("gcmList.xml", bytes, ftp::Resume::No);
        return std::move(bytes).str();
    }

private:
    ftp::FtpClient ftp_;
};

TEST(PublishCli, APlayerDownloadingDuringAPublishGetsAWholeListAndAnInterruptLeavesNoTemporaryName)
{
    using namespace std::chrono_literals;
    // About three seconds of upload at the server's rate.
    const std::string oldList = test::GeneratedListFile("7", 2000);
    const std::string newList = test::GeneratedListFile("8", 2400);
    TempDir root("publish-root");
    root.Write("pub/lists/gcmList.xml", oldList);
    test::PyftpdlibOptions options;
    options.Root = root.Path().string();
    options.StoreRate = 128 * 1024;
    const FtpServerProcess server = FtpServerProcess::StartPyftpdlib(options);
    const std::filesystem::path folder = root.Path() / "pub/lists";
    TempDir desk("publish-desk");
    desk.Write("gcmList.xml", newList);
    const std::string command =
        "publish --publish-server " +
        test::Quoted("ftp://quorvane:secret@127.0.0.1:" + std::to_string(server.Port()) + "/pub/lists/");
    const auto uploading = [&folder] {
        const std::vector<std::string> names = ::quorvane::test::NamesIn(folder);
        return std::any_of(names.begin(), names.end(),
                           [](const std::string& name) { return name.rfind("gcmList.xml.upload-", 0) == 0; });
    };

    Player player(server.Port());
    int downloads = 0;
    int partial = 0;
    const auto download = [&] {
        const std::string got = player.Download();
        ++downloads;
        if (got != oldList && got != newList)
            ++partial;
    };

    {
        // Interrupted while the upload runs: the old list stays, alone.
        test::CliProcess cli(desk, command, "env XDG_CONFIG_HOME=config");
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!uploading() && std::chrono::steady_clock::now() < deadline && downloads < 3000)
            download();
        ASSERT_TRUE(uploading()) << "the upload never started";
        for (int i = 0; i < 5; ++i)
            download();
        cli.Signal(SIGINT);
        const CliRun run = cli.Wait();
        EXPECT_EQ(run.signal, SIGINT) << run.err;
        EXPECT_TRUE(run.err.ends_with("Interrupted.\n")) << run.err;
        EXPECT_EQ(::quorvane::test::NamesIn(folder), std::vector<std::string>{"gcmList.xml"});
        EXPECT_TRUE(root.Read("pub/lists/gcmList.xml") == oldList);
    }

    // Published in full while the player keeps downloading.
    test::CliProcess cli(desk, command, "env XDG_CONFIG_HOME=config");
    const auto deadline = std::chrono::steady_clock::now() + 30s;
    while (!(root.Read("pub/lists/gcmList.xml") == newList) && std::chrono::steady_clock::now() < deadline &&
           downloads < 6000)
        download();
    const CliRun run = cli.Wait();
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "Published list version 8 (2400 records).\n");
    EXPECT_EQ(::quorvane::test::NamesIn(folder), std::vector<std::string>{"gcmList.xml"});
    download();
    EXPECT_EQ(partial, 0) << "of " << downloads << " downloads";
    EXPECT_GT(downloads, 5);
}

} // namespace
} // namespace quorvane::app
