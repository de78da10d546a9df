// quorvane-cli submit end to end: the built program against pyftpdlib with a
// write-only incoming/ folder, and a scripted peer for an interrupt.
#include "tests/support/CliRun.h"
#include "tests/support/FtpServerProcess.h"
#include "tests/support/ListFiles.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/UpdateScript.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <regex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace quorvane::app {
namespace {

using ::quorvane::test::CliRun;
using ::quorvane::test::FtpServerProcess;
using ::quorvane::test::TempDir;

TEST(SubmitCli, SendsUnderFreshNamesRetriesARefusedNameAndChecksBeforeSending)
{
    const std::string list = test::GeneratedListFile("3", 4);
    const std::regex name("custGCMList-\\d{8}T\\d{6}Z-[0-9a-f]{8}\\.xml");
    struct Case {
        const char* name;
        std::vector<std::string> faults;
        /// What custGCMList.xml holds.
        std::string file;
        int runs = 1;
        /// Empty: every run succeeds. Else a part of the error.
        std::string error;
        /// The settings file, "{url}" standing for the server's incoming/ URL
        /// and "{root}" for its root; empty: the server comes from the option.
        std::string settings = {};
    };
    const Case cases[] = {
        {"two in the same second", {}, list, 2, ""},
        {"the update server's incoming/", {}, list, 1, "", "[update]\nserver={root}pub/lists/\n"},
        {"the settings file's [submit] server",
         {},
         list,
         1,
         "",
         "[submit]\nserver={url}\n[update]\nserver=ftp://lists:x@127.0.0.1:1/pub/\n"},
        {"553 once, then another name", {"STOR=553x1"}, list, 1, ""},
        {"553 twice", {"STOR=553x2"}, list, 1, "Injected fault for STOR."},
        {"quota", {"STOR=452"}, list, 1, "Injected fault for STOR."},
        {"no records", {}, test::ListFile("3", std::string()), 1, "The Custom List has no records."},
        {"does not load", {}, "<IMAGE><GCM>", 1, "Premature end of data"},
        // The limit itself is sent; one byte more is refused before connecting.
        {"exactly 1 MiB", {}, list + std::string(1024 * 1024 - list.size(), ' '), 1, ""},
        {"over 1 MiB",
         {},
         list + std::string(1024 * 1024 + 1 - list.size(), ' '),
         1,
         "The Custom List is larger than 1 MiB."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir root("submit-root");
        test::PyftpdlibOptions options;
        options.Root = root.Path().string();
        options.User.clear();
        options.Anonymous = true;
        options.WriteOnly = "incoming";
        options.Faults = c.faults;
        FtpServerProcess server = FtpServerProcess::StartPyftpdlib(options);
        TempDir dir("submit-cli");
        dir.Write("custGCMList.xml", c.file);
        const std::string rootUrl = "ftp://anonymous:guest%40@127.0.0.1:" + std::to_string(server.Port()) + "/";
        const std::string url = rootUrl + "incoming/";
        std::string arguments = "submit --submit-server " + test::Quoted(url);
        if (!c.settings.empty()) {
            std::string settings = std::regex_replace(c.settings, std::regex("\\{url\\}"), url);
            settings = std::regex_replace(settings, std::regex("\\{root\\}"), rootUrl);
            std::filesystem::create_directories(dir.Path() / "config/quorvane");
            dir.Write("config/quorvane/quorvane.conf", settings);
            arguments = "submit";
        }

        std::vector<std::string> sentNames;
        for (int run = 0; run < c.runs; ++run) {
            const CliRun result = test::Cli(dir, arguments, "env XDG_CONFIG_HOME=config");
            // Every attempt goes under a name of its own: a name refused is
            // never tried again.
            std::vector<std::string> tried;
            const std::regex sending("Sending (custGCMList-[^ ]*\\.xml)\\.\\.\\.");
            for (auto it = std::sregex_iterator(result.err.begin(), result.err.end(), sending);
                 it != std::sregex_iterator(); ++it)
                tried.push_back((*it)[1].str());
            EXPECT_EQ(std::set<std::string>(tried.begin(), tried.end()).size(), tried.size()) << result.err;
            if (!c.error.empty()) {
                EXPECT_EQ(result.exitCode, 1);
                EXPECT_NE(result.err.find(c.error), std::string::npos) << result.err;
                // A file that fails the checks is refused before connecting.
                if (c.faults.empty()) {
                    EXPECT_EQ(result.err.find("Connecting..."), std::string::npos) << result.err;
                }
                continue;
            }
            EXPECT_EQ(result.exitCode, 0) << result.err;
            std::smatch match;
            ASSERT_TRUE(std::regex_search(result.out, match, name)) << result.out;
            sentNames.push_back(match.str());
            EXPECT_EQ(result.out,
                      "Sent as " + match.str() + " (4 records, " + std::to_string(c.file.size()) + " bytes).\n");
            EXPECT_EQ(result.err.rfind(
                          "Connecting...\nNot encrypted: the server does not offer TLS.\nSending custGCMList-", 0),
                      0u)
                << result.err;
        }
        const std::vector<std::string> stored = ::quorvane::test::NamesIn(root.Path() / "incoming");
        std::vector<std::string> expected = sentNames;
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(stored, expected);
        for (const std::string& stored : sentNames)
            EXPECT_TRUE(root.Read("incoming/" + stored) == c.file);
        EXPECT_EQ(dir.Read("custGCMList.xml"), c.file);
        if (!sentNames.empty()) {
            const CliRun history = test::Cli(dir, "submit --history");
            EXPECT_EQ(std::count(history.out.begin(), history.out.end(), '\n'), c.runs);
            EXPECT_NE(
                history.out.find("\t127.0.0.1\t" + sentNames.back() + "\t4\t" + std::to_string(c.file.size()) + "\n"),
                std::string::npos)
                << history.out;
        }
    }

    TempDir dir("submit-cli");
    std::filesystem::create_directories(dir.Path() / "config/quorvane");
    dir.Write("config/quorvane/quorvane.conf", "[submit]\nserver=ftp://nobody:Hunter2@127.0.0.1/\n");
    const CliRun malformedFile = test::Cli(dir, "submit", "env XDG_CONFIG_HOME=config");
    EXPECT_EQ(malformedFile.exitCode, 2);
    EXPECT_NE(malformedFile.err.find("Malformed report server URL \"ftp://nobody:***@127.0.0.1/\""), std::string::npos)
        << malformedFile.err;
    const CliRun malformed =
        test::Cli(dir, "submit --submit-server http://u:Hunter2@example.test/", "env XDG_CONFIG_HOME=config");
    EXPECT_EQ(malformed.exitCode, 2) << malformed.err;
    EXPECT_EQ(malformed.err.find("Hunter2"), std::string::npos) << malformed.err;

    // The update server is read only when reports go to it: a malformed one
    // is not even mentioned while the report server is named.
    dir.Write("config/quorvane/quorvane.conf", "[update]\nserver=ftp://u:Hunter2@127.0.0.1:99999/x/\n");
    dir.Write("custGCMList.xml", list);
    const CliRun named =
        test::Cli(dir, "submit --submit-server ftp://u:x@127.0.0.1:1/incoming/", "env XDG_CONFIG_HOME=config");
    EXPECT_EQ(named.exitCode, 1);
    EXPECT_EQ(named.err.find("Malformed"), std::string::npos) << named.err;

    // A server that cannot be reached gets the hint where it is set.
    dir.Write("custGCMList.xml", list);
    const CliRun unreached =
        test::Cli(dir, "submit --submit-server ftp://anonymous:x@127.0.0.1:1/incoming/", "env XDG_CONFIG_HOME=config");
    EXPECT_EQ(unreached.exitCode, 1);
    EXPECT_TRUE(unreached.err.ends_with(".\nCheck the report server with --submit-server or in quorvane.conf.\n"))
        << unreached.err;
}

TEST(SubmitCli, AnInterruptSendsAborThenDeleAndEndsByTheSignal)
{
    using namespace std::chrono_literals;
    using ::quorvane::test::ScriptedPeer;
    const auto received = [](const ScriptedPeer& peer, const std::string& prefix) {
        for (const std::string& line : peer.Received()) {
            if (line.rfind(prefix, 0) == 0)
                return true;
        }
        return false;
    };
    struct Case {
        const char* name;
        const char* scheme;
        std::function<void(ScriptedPeer&)> script;
        /// True once the program waits where the signal is to reach it.
        std::function<bool(const ScriptedPeer&)> waiting;
        /// Whether "DELE" follows the "STOR".
        bool deletes;
    };
    const Case cases[] = {
        {"during the upload", "ftp",
         [](ScriptedPeer& peer) { ::quorvane::test::ScriptAbortedSubmission(peer, "550 not allowed"); },
         [&received](const ScriptedPeer& peer) { return received(peer, "STOR "); }, true},
        // Nothing has been sent: the connection just ends.
        {"during a handshake that trickles", "ftpes",
         [](ScriptedPeer& peer) {
             peer.Reply("220 ready").Expect("AUTH TLS").Reply("234 Proceed.").Send("\x16\x03\x03");
             for (int i = 0; i < 6; ++i)
                 peer.Pause(500ms).Send(std::string(1, '\0'));
         },
         [&received](const ScriptedPeer& peer) { return received(peer, "AUTH TLS"); }, false},
        // The whole report went; neither its final reply nor an answer to ABOR comes.
        {"while the final reply never comes and ABOR is ignored", "ftp",
         [](ScriptedPeer& peer) {
             ::quorvane::test::ScriptReportUpload(peer)
                 .ReadDataUntilClosed()
                 .CloseData()
                 .Expect("ABOR")
                 .ExpectPrefix("DELE custGCMList-")
                 .Reply("250 deleted")
                 .ExpectClosed();
         },
         [](const ScriptedPeer& peer) { return peer.DataBytesReceived() > 0; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        c.script(peer);
        peer.Start();
        TempDir dir("submit-cli-interrupt");
        dir.Write("custGCMList.xml", test::GeneratedListFile("3", 4));
        ::quorvane::test::CliProcess cli(dir,
                                         "submit --submit-server " + std::string(c.scheme) +
                                             "://lists:x@127.0.0.1:" + std::to_string(peer.Port()) + "/incoming/",
                                         "env XDG_CONFIG_HOME=config");
        // A loaded machine may start the program slowly; the signal must come
        // while it waits where the case says, never before.
        const auto deadline = std::chrono::steady_clock::now() + 30s;
        while (!c.waiting(peer) && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        EXPECT_TRUE(c.waiting(peer)) << "the program never got there";
        std::this_thread::sleep_for(300ms);
        const auto interrupted = std::chrono::steady_clock::now();
        cli.Signal(SIGINT);
        const CliRun run = cli.Wait();
        // About a second: an answer to ABOR and one to DELE are each awaited briefly.
        EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 2s);
        EXPECT_EQ(run.signal, SIGINT) << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - std::min<std::size_t>(run.err.size(), 13)), "Interrupted.\n")
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "submissions.log"));
        // A handshake that trickles on sends into a closed connection.
        const bool finished = peer.Finish();
        if (c.deletes) {
            EXPECT_TRUE(finished) << peer.Failure();
        }
        const std::vector<std::string> lines = peer.Received();
        std::vector<std::string> stores;
        std::vector<std::string> deletes;
        for (const std::string& line : lines) {
            if (line.rfind("STOR ", 0) == 0)
                stores.push_back(line.substr(5));
            if (line.rfind("DELE ", 0) == 0)
                deletes.push_back(line.substr(5));
        }
        EXPECT_EQ(deletes, c.deletes ? stores : std::vector<std::string>{}); // DELE names the STOR
        if (!c.deletes) {
            EXPECT_EQ(lines, std::vector<std::string>{"AUTH TLS"});
        }
    }
}

TEST(SubmitCli, AStoredCopyOfTheWrongSizeIsDeletedOrNamed)
{
    const std::string list = test::GeneratedListFile("3", 4);
    struct Case {
        const char* deleReply;
        bool kept;
    };
    for (const Case& c : {Case{"250 deleted", false}, Case{"550 not allowed", true}}) {
        SCOPED_TRACE(c.deleReply);
        ::quorvane::test::ScriptedPeer peer;
        ::quorvane::test::ScriptReportUpload(peer)
            .ReadDataUntilClosed()
            .CloseData()
            .Reply("226 stored")
            .ExpectPrefix("SIZE custGCMList-")
            .Reply("213 4")
            .ExpectPrefix("DELE custGCMList-")
            .Reply(c.deleReply)
            .ExpectClosed();
        peer.Start();
        TempDir dir("submit-cli-size");
        dir.Write("custGCMList.xml", list);
        const CliRun run = test::Cli(
            dir, "submit --submit-server ftp://lists:x@127.0.0.1:" + std::to_string(peer.Port()) + "/incoming/",
            "env XDG_CONFIG_HOME=config");
        EXPECT_TRUE(peer.Finish()) << peer.Failure();
        EXPECT_EQ(peer.DataBytesReceived(), list.size());
        const std::vector<std::string> lines = peer.Received();
        ASSERT_GE(lines.size(), 2u);
        const std::string name = lines.back().substr(5);
        EXPECT_EQ(lines.back(), "DELE " + name);
        std::string expected =
            "The server holds 4 bytes of the stored file, but " + std::to_string(list.size()) + " were sent.";
        if (c.kept)
            expected += " A partial copy may remain on the server as " + name + ".";
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_EQ(run.err.substr(run.err.rfind("...\n") + 4), expected + "\n") << run.err;
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "submissions.log"));
    }
}

/// scripts/demo-update-server as a ./run user starts it, its standard output
/// read line by line; stopped by SIGTERM, as by Ctrl+C, when the object goes.
class DemoServer {
public:
    DemoServer()
    {
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            throw std::runtime_error("pipe failed");
        posix_spawn_file_actions_t actions;
        ::posix_spawn_file_actions_init(&actions);
        ::posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        std::string script = FtpServerProcess::SupportDir() + "/../../scripts/demo-update-server";
        std::string python = "/usr/bin/python3";
        char* argv[] = {python.data(), script.data(), nullptr};
        const int spawned = ::posix_spawn(&pid_, argv[0], &actions, nullptr, argv, environ);
        ::posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        out_ = out[0];
        if (spawned != 0)
            throw std::runtime_error("cannot start " + script);
    }
    ~DemoServer()
    {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
        ::close(out_);
    }
    DemoServer(const DemoServer&) = delete;
    DemoServer& operator=(const DemoServer&) = delete;

    /// The output up to the first line matching `pattern` (its groups in
    /// `match`), within ten seconds; false when none came.
    bool WaitForLine(const std::regex& pattern, std::smatch& match)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < end) {
            for (std::size_t newline; (newline = pending_.find('\n')) != std::string::npos;) {
                line_ = pending_.substr(0, newline);
                pending_.erase(0, newline + 1);
                if (std::regex_search(line_, match, pattern))
                    return true;
            }
            pollfd entry{out_, POLLIN, 0};
            if (::poll(&entry, 1, 100) <= 0)
                continue;
            char buffer[512];
            const ssize_t got = ::read(out_, buffer, sizeof buffer);
            if (got <= 0)
                return false;
            pending_.append(buffer, static_cast<std::size_t>(got));
        }
        return false;
    }

private:
    pid_t pid_ = -1;
    int out_ = -1;
    std::string pending_;
    std::string line_;
};

TEST(SubmitCli, TheDemoServersReportIsFetchedMergedAndPublishedAndAPlayersUpdateShowsTheChange)
{
    DemoServer demo;
    std::smatch port, folder, arrived;
    ASSERT_TRUE(demo.WaitForLine(std::regex("--update-server (ftp://\\S+)"), port));
    const std::string updateServer = port[1];
    ASSERT_TRUE(demo.WaitForLine(std::regex("arrive in (/\\S+)/ "), folder));
    const std::filesystem::path incoming = folder.str(1);
    std::smatch keepers;
    ASSERT_TRUE(demo.WaitForLine(std::regex("reports fetch --reports-server (ftp://\\S+)"), keepers));
    const std::string keepersServer = keepers[1];
    std::smatch publishLine;
    ASSERT_TRUE(demo.WaitForLine(std::regex("publish --publish-server (ftp://\\S+)"), publishLine));
    const std::string publishServer = publishLine[1];

    // What a ./run user does: the update server in use, no report server.
    TempDir dir("submit-demo");
    const std::string list = test::GeneratedListFile("3", 2);
    dir.Write("custGCMList.xml", list);
    std::filesystem::create_directories(dir.Path() / "config/quorvane");
    dir.Write("config/quorvane/quorvane.conf", "[update]\nserver=" + updateServer + "\n");
    ASSERT_EQ(test::Cli(dir, "update", "env XDG_CONFIG_HOME=config").exitCode, 0);
    const CliRun sent = test::Cli(dir, "submit", "env XDG_CONFIG_HOME=config");
    ASSERT_EQ(sent.exitCode, 0) << sent.err;

    ASSERT_TRUE(demo.WaitForLine(std::regex("Report arrived: incoming/(\\S+) \\((\\d+) bytes\\)"), arrived));
    EXPECT_EQ(sent.out.find("Sent as " + arrived.str(1) + " "), 0u) << sent.out;
    EXPECT_EQ(arrived.str(2), std::to_string(list.size()));
    EXPECT_EQ(::quorvane::test::NamesIn(incoming), std::vector<std::string>{arrived.str(1)});

    // The keepers fetch it, review it against the server's list, merge it
    // and publish the result.
    TempDir desk("keepers-demo");
    ASSERT_EQ(test::Cli(desk, "update --update-server " + updateServer, "env XDG_CONFIG_HOME=config").exitCode, 0);
    const CliRun fetched = test::Cli(desk, "reports fetch --move-to processed --reports-server " + keepersServer);
    EXPECT_EQ(fetched.out, "Fetched 1 reports (" + arrived.str(2) + " bytes) into reports/.\n") << fetched.err;
    EXPECT_EQ(::quorvane::test::NamesIn(incoming / "processed"), std::vector<std::string>{arrived.str(1)});
    const CliRun review = test::Cli(desk, "reports review");
    EXPECT_NE(review.out.find("Reports [1] Records [2] New [2] Confirm [0] Contradict [0] "), std::string::npos)
        << review.out;
    const CliRun merged = test::Cli(desk, "reports merge --accept new --version 14");
    EXPECT_EQ(merged.out, "Changes [2] New [2] Removed [0] Now boot [0] No longer boot [0] Changed [0]\n")
        << merged.err;
    const CliRun published = test::Cli(desk, "publish --publish-server " + publishServer, "env XDG_CONFIG_HOME=config");
    EXPECT_EQ(published.out, "Published list version 14 (203 records).\n") << published.err;

    // The player's next update shows exactly what the keepers merged.
    const CliRun updated = test::Cli(dir, "update", "env XDG_CONFIG_HOME=config");
    EXPECT_EQ(updated.exitCode, 0) << updated.err;
    EXPECT_NE(updated.err.find(merged.out), std::string::npos) << updated.err;
}

} // namespace
} // namespace quorvane::app
