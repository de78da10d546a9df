// quorvane-cli update end to end: the built program against a real FTP
// server on loopback, in a scratch working directory.
#include "tests/app/update/UpdateServerFixture.h"
#include "tests/support/CliRun.h"
#include "tests/support/FtpServerProcess.h"
#include "tests/support/LoopbackAddress.h"
#include "tests/support/PrivateNetwork.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/UpdateScript.h"

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <optional>
#include <sstream>
#include <thread>

namespace quorvane::app {
namespace {

using test::GeneratedListFile;
using test::ReadBytes;
using test::UpdateServer;
using test::WriteBytes;

using ::quorvane::test::CliRun;

/// Runs quorvane-cli update in `dir`, with the settings file in `dir`'s
/// "config" folder; `wrapper` (e.g. "unshare -rn") runs it.
CliRun Update(const ::quorvane::test::TempDir& dir, const std::string& arguments, const std::string& wrapper = {})
{
    return ::quorvane::test::Cli(dir, "update " + arguments, "env XDG_CONFIG_HOME=config " + wrapper);
}

TEST(UpdateCli, InstallsThenReportsUpToDateAndRefusesABadUrl)
{
    const std::string remote = GeneratedListFile("8", 5);
    UpdateServer server(remote);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    WriteBytes(dir.Path() / "gcmList.xml", GeneratedListFile("7", 1));

    const CliRun first = Update(dir, "--update-server '" + server.Url() + "'");
    EXPECT_EQ(first.exitCode, 0) << first.err;
    EXPECT_NE(first.out.find("gcmList.xml"), std::string::npos) << first.out;
    EXPECT_EQ(first.err, "Connecting...\nNot encrypted: the server does not offer TLS.\nLocating DIR...\nUNIX Type: "
                         "L8\nGetting FTP file lists...\n"
                         "List Version [7] GCM's [1] [Good: 0] [Bad: 0]\nDisconnecting...\nUpdating...\nDone...\n"
                         "Changes [5] New [4] Removed [0] Now boot [0] No longer boot [0] Changed [1]\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);
    // The replaced list is kept byte for byte, and revert swaps the two back
    // and forth.
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.previous.xml"), GeneratedListFile("7", 1));
    const CliRun back = ::quorvane::test::Cli(dir, "revert");
    EXPECT_EQ(back.exitCode, 0) << back.err;
    EXPECT_EQ(back.out, "List Version [7] GCM's [1] [Good: 0] [Bad: 1]\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), GeneratedListFile("7", 1));
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.previous.xml"), remote);
    EXPECT_EQ(::quorvane::test::Cli(dir, "revert").out, "List Version [8] GCM's [5] [Good: 2] [Bad: 3]\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.previous.xml"), GeneratedListFile("7", 1));

    const CliRun second = Update(dir, "--update-server='" + server.Url() + "'");
    EXPECT_EQ(second.exitCode, 0) << second.err;
    EXPECT_NE(second.err.find("Disconnecting...\nYour version is already up to date.\n"), std::string::npos)
        << second.err;
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "gcmList.BAK"));

    const CliRun bad = Update(dir, "--update-server ftp://nobody@127.0.0.1/");
    EXPECT_EQ(bad.exitCode, 2);
    EXPECT_NE(bad.err.find("Malformed update server URL"), std::string::npos) << bad.err;
    const CliRun unbracketed = Update(dir, "--update-server ftp://u:Hunter2@::1/pub/");
    EXPECT_EQ(unbracketed.exitCode, 2);
    EXPECT_NE(unbracketed.err.find(
                  "Malformed update server URL \"ftp://u:***@::1/pub/\": an IPv6 address must be in brackets"),
              std::string::npos)
        << unbracketed.err;

    // A refused login is a failure with the server's text; only a server
    // that cannot be reached at all gets the hint where it is set.
    const std::string hint = "Check the update server with --update-server or in quorvane.conf.\n";
    const CliRun refused = Update(
        dir, "--update-server 'ftp://lists:wrong@127.0.0.1:" + server.Url().substr(server.Url().rfind(':') + 1) + "'");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("Connecting...\n"), std::string::npos) << refused.err;
    EXPECT_EQ(refused.err.find(hint), std::string::npos) << refused.err;
    const CliRun unreached = Update(dir, "--update-server ftp://lists:x@127.0.0.1:1/pub/");
    EXPECT_EQ(unreached.exitCode, 1);
    EXPECT_TRUE(unreached.err.size() > hint.size() && unreached.err.ends_with(".\n" + hint)) << unreached.err;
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
        const CliRun run = Update(dir, "--update-server '" + server.Url() + "'");
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_NE(run.out.find("gcmList.xml"), std::string::npos) << run.out;
        EXPECT_EQ(run.err, "Connecting...\nNot encrypted: the server does not offer TLS.\nLocating DIR...\nUNIX Type: "
                           "L8\nGetting FTP file lists...\n"
                           "List Version [7] GCM's [1] [Good: 0] [Bad: 0]\nDisconnecting...\nUpdating...\nDone...\n"
                           "Changes [5] New [4] Removed [0] Now boot [0] No longer boot [0] Changed [1]\n");
        EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);
    }
}

TEST(UpdateCli, FtpesSecuresTheUpdateAndAnInterruptEndsAStalledHandshakeAtOnce)
{
    using namespace std::chrono_literals;
    const std::string remote = GeneratedListFile("8", 5);
    struct Case {
        const char* name;
        test::ServerKind kind;
        std::string scheme; ///< empty: ftpes://
        std::string secured;
    };
    const Case cases[] = {
        {"ftpes://", test::ServerKind::VsftpdTls, "", "Secured with TLS 1.3."},
        // ftp:// asks for TLS too, and a certificate that does not verify
        // serves for encryption only.
        {"ftp://", test::ServerKind::VsftpdTls, "ftp://", "Secured with TLS 1.3."},
        {"ftp:// self-signed", test::ServerKind::VsftpdSelfSigned, "ftp://",
         "Secured with TLS 1.3 (certificate not verified: self-signed certificate)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        UpdateServer server(remote, {}, c.kind);
        ::quorvane::test::TempDir dir{"quorvane-cli-update"};
        WriteBytes(dir.Path() / "gcmList.xml", GeneratedListFile("7", 1));
        const CliRun run = Update(dir, "--update-server '" + server.Url("localhost", c.scheme) + "'",
                                  "SSL_CERT_FILE=" + server.AuthorityFile());
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.err, "Connecting...\nSecuring the connection...\n" + c.secured +
                               "\nLocating DIR...\n"
                               "UNIX Type: L8\nGetting FTP file lists...\n"
                               "List Version [7] GCM's [1] [Good: 0] [Bad: 0]\nDisconnecting...\nUpdating...\nDone...\n"
                               "Changes [5] New [4] Removed [0] Now boot [0] No longer boot [0] Changed [1]\n");
        EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);
    }

    ::quorvane::test::ScriptedPeer peer;
    peer.Reply("220 ready").Expect("AUTH TLS").Reply("234 Proceed.").Pause(2s);
    peer.Start();
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    ::quorvane::test::CliProcess cli(
        dir, "update --update-server ftpes://lists:x@127.0.0.1:" + std::to_string(peer.Port()) + "/pub/lists/Other/");
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (peer.Received().empty() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    std::this_thread::sleep_for(300ms);
    const auto interrupted = std::chrono::steady_clock::now();
    cli.Signal(SIGINT);
    const CliRun run = cli.Wait();
    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 1s);
    EXPECT_EQ(run.signal, SIGINT) << run.err;
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_EQ(peer.Received(), std::vector<std::string>{"AUTH TLS"});
}

TEST(UpdateCli, WhatAServerSaysCannotDriveTheTerminal)
{
    // Sets the title, clears the screen, and moves the cursor up by a C1 CSI.
    const std::string hostile = "\x1B]0;owned\x07\x1B[2J\xC2\x9B"
                                "1ADone...";
    struct Case {
        const char* name;
        std::string syst;
        std::string cwd;
        std::string listing;
    };
    const Case cases[] = {
        {"SYST reply", "215 " + hostile, "250 ok", "gcmList.xml\r\n"},
        {"listing line", "215 UNIX Type: L8", "250 ok", "gcmList.xml " + hostile + "\r\n"},
        {"error reply", "215 UNIX Type: L8", "550 " + hostile, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ::quorvane::test::ScriptedPeer peer;
        ::quorvane::test::ScriptUpdateUpToCwd(peer, "pub/lists/Other/", c.syst).Reply(c.cwd);
        if (!c.listing.empty()) {
            peer.Expect("PASV").ReplyPassive().AcceptData().Expect("LIST").Reply("150 here").SendData(c.listing);
            peer.CloseData().Reply("226 done").Expect("SIZE gcmList.xml").CloseControl();
        }
        peer.Start();
        ::quorvane::test::TempDir dir{"quorvane-cli-update"};
        const CliRun run =
            Update(dir, "--update-server ftp://lists:x@127.0.0.1:" + std::to_string(peer.Port()) + "/pub/lists/Other/");
        EXPECT_EQ(run.exitCode, 1) << run.err;
        const std::string shown = run.out + run.err;
        EXPECT_EQ(shown.find_first_of("\x1B\x07"), std::string::npos) << shown;
        EXPECT_EQ(shown.find("\xC2\x9B"), std::string::npos) << shown;
        // Shown, not dropped.
        EXPECT_NE(shown.find("\\x1B]0;owned\\x07\\x1B[2J\\x9B1ADone..."), std::string::npos) << shown;
        EXPECT_TRUE(peer.Finish()) << peer.Failure();
    }
}

TEST(UpdateCli, ACertificateTrustedByItsFingerprintIsRememberedAndItsChangeRefused)
{
    const std::string remote = GeneratedListFile("8", 5);
    UpdateServer self(remote, {}, test::ServerKind::VsftpdSelfSigned);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    const std::string fingerprint = self.Fingerprint("self");
    const std::string url = "--update-server '" + self.Url("localhost") + "'";
    const std::string authority = "SSL_CERT_FILE=" + self.AuthorityFile();
    const std::filesystem::path conf = dir.Path() / "config/quorvane/quorvane.conf";
    const auto run = [&](const std::string& options) {
        std::filesystem::remove(dir.Path() / "gcmList.xml");
        return Update(dir, url + options, authority);
    };

    const CliRun refused = run("");
    EXPECT_EQ(refused.exitCode, 1);
    EXPECT_NE(refused.err.find("The server's certificate is not trusted (self-signed certificate). SHA-256 "
                               "fingerprint: " +
                               fingerprint),
              std::string::npos)
        << refused.err;
    const CliRun once = run(" --trust-certificate " + fingerprint);
    EXPECT_EQ(once.exitCode, 0) << once.err;
    EXPECT_FALSE(std::filesystem::exists(conf));
    const CliRun saved = run(" --trust-certificate " + fingerprint + " --save");
    EXPECT_EQ(saved.exitCode, 0) << saved.err;
    // Kept under [tls] (the settings writer escapes the key's colon as %3A; a
    // hand-written "<host>:<port>=" line is read too, as below).
    const std::string kept = "[tls]\nlocalhost%3A" + std::to_string(self.Port()) + "=" + fingerprint + "\n";
    EXPECT_NE(ReadBytes(conf).find(kept), std::string::npos) << ReadBytes(conf);
    EXPECT_EQ(std::filesystem::status(conf).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
    const CliRun remembered = run("");
    EXPECT_EQ(remembered.exitCode, 0) << remembered.err;
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);

    // Another certificate that does not verify is refused by name; one that
    // verifies replaces the kept fingerprint.
    UpdateServer signedByAuthority(remote, {}, test::ServerKind::VsftpdTls);
    WriteBytes(conf, "[tls]\nlocalhost:" + std::to_string(self.Port()) + "=" + self.Fingerprint("expired") + "\n");
    const CliRun changed = run("");
    EXPECT_EQ(changed.exitCode, 1);
    EXPECT_NE(changed.err.find("The server's certificate changed since you trusted it."), std::string::npos)
        << changed.err;
    // Under ftp:// too: a pinned server's other certificate is never taken
    // for encryption only.
    const CliRun changedPlain = Update(dir, "--update-server '" + self.Url("localhost", "ftp://") + "'", authority);
    EXPECT_EQ(changedPlain.exitCode, 1);
    EXPECT_NE(changedPlain.err.find("The server's certificate changed since you trusted it."), std::string::npos)
        << changedPlain.err;
    WriteBytes(conf, "[tls]\nlocalhost:" + std::to_string(signedByAuthority.Port()) + "=" +
                         signedByAuthority.Fingerprint("expired") + "\n");
    const CliRun replaced = Update(dir, "--update-server '" + signedByAuthority.Url("localhost") + "'",
                                   "SSL_CERT_FILE=" + signedByAuthority.AuthorityFile());
    EXPECT_EQ(replaced.exitCode, 0) << replaced.err;
    // The pin goes, and the server is remembered as one whose certificate
    // verified, so that its next renewal verifies too.
    EXPECT_EQ(ReadBytes(conf), "[tls-verified]\nlocalhost%3A" + std::to_string(signedByAuthority.Port()) + "=1\n");
}

/// `text` with every "{port}" replaced by `port`.
std::string WithPort(std::string text, int port)
{
    for (std::size_t at; (at = text.find("{port}")) != std::string::npos;)
        text.replace(at, 6, std::to_string(port));
    return text;
}

/// One table over `command` (update or submit): a server that was pinned or
/// showed a verified certificate is reached under TLS or not at all, keys and
/// pins are read in every spelling, and a data connection must show what the
/// control connection showed. Each row checks what the server received in the
/// clear: never anything but "AUTH TLS".
void CheckTrustedServersStayTrusted(const std::string& command)
{
    using ::quorvane::test::FtpServerProcess;
    const bool ipv6 = ::quorvane::test::HasIpv6Loopback();
    ::quorvane::test::TempDir certs{"quorvane-trust-certs"};
    FtpServerProcess::MakeCertificates(certs.Path().string());
    const auto fingerprint = [&certs](const std::string& name) {
        std::string text = ReadBytes(certs.Path() / (name + ".fp"));
        text.erase(std::remove(text.begin(), text.end(), '\n'), text.end());
        return text;
    };
    const std::string self = fingerprint("self");
    // As a user may copy it: lower case, no colons.
    std::string handWritten;
    for (const char c : self) {
        if (c != ':')
            handWritten += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    const std::string noLongerOffered =
        "The server no longer offers TLS, which it did before. Nothing was sent.\n"
        "If the server really stopped offering TLS, forget it first: quorvane-cli forget localhost:{port}\n";
    const std::string notTheServers = "The data connection's certificate is not the server's (";
    struct Case {
        const char* name;
        const char* certificate;
        /// Shown on data connections, which never resume; empty: none of its own.
        const char* dataCertificate;
        /// Control connections served TLS before AUTH is refused; -1: always.
        int refuseAuthAfter;
        /// The options of a first run that teaches the trust store; none: no such run.
        std::optional<std::string> learn;
        /// The settings file before the runs.
        std::string settings;
        const char* host;
        /// Empty: the last run succeeds; else what it says.
        std::string error;
    };
    const Case cases[] = {
        {"pinned, then AUTH refused", "self", "", 1, "--trust-certificate " + self + " --save", "", "localhost",
         noLongerOffered},
        {"verified, then AUTH refused", "good", "", 1, "", "", "localhost", noLongerOffered},
        {"LOCALHOST against a hand-written pin for localhost", "self", "", -1, std::nullopt,
         "[tls]\nlocalhost:{port}=" + handWritten + "\n", "LOCALHOST", ""},
        {"::1 written two ways", "self", "", -1, std::nullopt, "[tls]\n0:0:0:0:0:0:0:1:{port}=" + self + "\n", "[::1]",
         ""},
        {"a prefix of the pin", "self", "", -1, std::nullopt, "[tls]\nlocalhost:{port}=" + self.substr(0, 47) + "\n",
         "localhost", "The server's certificate changed since you trusted it."},
        {"verified, data self-signed", "good", "self", -1, std::nullopt, "", "localhost",
         notTheServers + "self-signed certificate)."},
        {"verified, data of another name", "good", "wrong", -1, std::nullopt, "", "localhost",
         notTheServers + "the name does not match localhost)."},
        {"pinned, data of another fingerprint", "self", "good", -1, std::nullopt,
         "[tls]\nlocalhost:{port}=" + self + "\n", "localhost",
         notTheServers + "another certificate than the control connection's)."},
        {"encryption only, data of another fingerprint", "self", "wrong", -1, std::nullopt, "", "localhost",
         notTheServers + "another certificate than the control connection's)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(command + ": " + c.name);
        const bool onIpv6 = std::string(c.host) == "[::1]";
        if (onIpv6 && !ipv6) {
            std::cout << "[  SKIPPED ] " << c.name << ": the loopback has no IPv6 address (::1) here\n";
            continue;
        }
        ::quorvane::test::TempDir root{"quorvane-trust-root"};
        WriteBytes(root.Path() / "pub/lists/Other/gcmList.xml", GeneratedListFile("8", 3));
        ::quorvane::test::PyftpdlibOptions options;
        options.Root = root.Path().string();
        options.User = "lists";
        options.Password = "pw";
        options.WriteOnly = "incoming";
        options.Listen = onIpv6 ? "::1" : "";
        options.TlsCertificate = certs.File(std::string(c.certificate) + ".pem");
        options.TlsKey = certs.File("server.key");
        options.TlsDataCertificate = *c.dataCertificate ? certs.File(std::string(c.dataCertificate) + ".pem") : "";
        options.RefuseAuthAfter = c.refuseAuthAfter;
        options.CommandLog = root.File("commands.log");
        const FtpServerProcess server = FtpServerProcess::StartPyftpdlib(options);

        ::quorvane::test::TempDir dir{"quorvane-trust"};
        dir.Write("custGCMList.xml", GeneratedListFile("3", 2));
        if (!c.settings.empty())
            WriteBytes(dir.Path() / "config/quorvane/quorvane.conf", WithPort(c.settings, server.Port()));
        const auto run = [&](const std::string& host, const std::string& extra) {
            const std::string url = "ftp://lists:pw@" + host + ":" + std::to_string(server.Port()) + "/" +
                                    (command == "submit" ? "incoming/" : "pub/lists/Other/");
            return ::quorvane::test::Cli(dir, command + " --" + command + "-server '" + url + "' " + extra,
                                         "env XDG_CONFIG_HOME=config SSL_CERT_FILE=" + certs.File("ca.pem"));
        };
        if (c.learn) {
            const CliRun learned = run("localhost", *c.learn);
            EXPECT_EQ(learned.exitCode, 0) << learned.err;
        }
        const CliRun last = run(c.host, "");
        EXPECT_EQ(last.exitCode, c.error.empty() ? 0 : 1) << last.err;
        if (!c.error.empty()) {
            EXPECT_NE(last.err.find(WithPort(c.error, server.Port())), std::string::npos) << last.err;
            // Nothing of the list went to another certificate.
            if (c.learn) {
                // The first run's list or report is no concern here.
            } else if (command == "update") {
                EXPECT_FALSE(std::filesystem::exists(dir.Path() / "gcmList.xml"));
            } else {
                for (const auto& entry : std::filesystem::directory_iterator(root.Path() / "incoming"))
                    EXPECT_EQ(std::filesystem::file_size(entry.path()), 0u) << entry.path();
            }
        }
        std::istringstream log(ReadBytes(root.Path() / "commands.log"));
        for (std::string line; std::getline(log, line);) {
            if (line.rfind("clear ", 0) == 0) {
                EXPECT_EQ(line, "clear AUTH TLS");
            }
        }
    }
}

TEST(TrustCli, ATrustedServerStaysTrustedForTheUpdate)
{
    CheckTrustedServersStayTrusted("update");
}

TEST(TrustCli, ATrustedServerStaysTrustedForTheReports)
{
    CheckTrustedServersStayTrusted("submit");
}

TEST(TrustCli, ForgetRemovesWhatIsKeptOfOneServerInAnySpelling)
{
    const std::string pin = "AB:CD";
    struct Case {
        std::string settings;
        std::string argument;
        int exitCode;
        std::string out;
        /// The settings file afterwards; none: as before.
        std::optional<std::string> after;
    };
    const std::string other = "[tls]\nother.example%3A21=" + pin + "\n";
    const Case cases[] = {
        {"[tls]\nLOCALHOST:2121=" + pin + "\n[tls-verified]\nlocalhost%3A2121=1\n", "localhost:2121", 0,
         "Forgot localhost:2121: its trusted certificate.\n", ""},
        {"[tls-verified]\n0:0:0:0:0:0:0:1:21=1\n", "[::1]", 0,
         "Forgot [::1]:21: that it showed a verified certificate.\n", ""},
        {other, "Other.Example", 0, "Forgot other.example:21: its trusted certificate.\n", ""},
        {other, "other.example:2121", 0, "Nothing is kept for other.example:2121.\n", std::nullopt},
        {other, "other.example:0", 2, "", std::nullopt},
        {other, "::1", 2, "", std::nullopt},
        {other, "", 2, "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        ::quorvane::test::TempDir dir{"quorvane-cli-forget"};
        const std::filesystem::path conf = dir.Path() / "config/quorvane/quorvane.conf";
        WriteBytes(conf, c.settings);
        const CliRun run =
            ::quorvane::test::Cli(dir, "forget " + ::quorvane::test::Quoted(c.argument), "env XDG_CONFIG_HOME=config");
        EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
        EXPECT_EQ(run.out, c.out);
        if (c.exitCode == 2) {
            EXPECT_EQ(run.err.rfind("quorvane-cli forget: forget needs HOST[:PORT]", 0), 0u) << run.err;
        }
        EXPECT_EQ(ReadBytes(conf), c.after.value_or(c.settings));
    }
}

/// Writes the settings file of `dir` with `server` as the update server.
void SetServer(const ::quorvane::test::TempDir& dir, const std::string& server)
{
    WriteBytes(dir.Path() / "config/quorvane/quorvane.conf", "[update]\nserver=" + server + "\n");
}

TEST(UpdateCli, TheSettingsFileNamesTheServerAndTheOptionOverridesIt)
{
    const std::string remote = GeneratedListFile("8", 5);
    UpdateServer server(remote);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    WriteBytes(dir.Path() / "gcmList.xml", GeneratedListFile("7", 1));

    SetServer(dir, server.Url());
    const CliRun fromFile = Update(dir, "");
    EXPECT_EQ(fromFile.exitCode, 0) << fromFile.err;
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);

    // Nothing listens on port 1 of the loopback address.
    SetServer(dir, "ftp://lists:x@127.0.0.1:1/pub/lists/Other/");
    const CliRun overridden = Update(dir, "--update-server '" + server.Url() + "'");
    EXPECT_EQ(overridden.exitCode, 0) << overridden.err;
    EXPECT_NE(overridden.err.find("Your version is already up to date.\n"), std::string::npos) << overridden.err;
}

TEST(UpdateCli, InstallsFromAServerWhoseNameHasOnlyAnIpv6Address)
{
    QUORVANE_RERUN_IN_PRIVATE_NETWORK({"127.0.0.1 localhost\n::1 lists6.quorvane.test\n", {}, false});
    if (!::quorvane::test::HasIpv6Loopback())
        GTEST_SKIP() << "the loopback has no IPv6 address (::1) here";
    const std::string remote = GeneratedListFile("8", 5);
    UpdateServer server(remote, {}, test::ServerKind::PyftpdlibIpv6);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    WriteBytes(dir.Path() / "gcmList.xml", GeneratedListFile("7", 1));
    const CliRun run = Update(dir, "--update-server '" + server.Url("lists6.quorvane.test") + "'");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "Connecting...\nNot encrypted: the server does not offer TLS.\nLocating DIR...\nUNIX Type: "
                       "L8\nGetting FTP file lists...\n"
                       "List Version [7] GCM's [1] [Good: 0] [Bad: 0]\nDisconnecting...\nUpdating...\nDone...\n"
                       "Changes [5] New [4] Removed [0] Now boot [0] No longer boot [0] Changed [1]\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), remote);
}

TEST(UpdateCli, WithoutANetworkTheHostIsNotFound)
{
    // An empty network namespace has no route and no name server.
    if (std::system("unshare -rn true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cannot create an empty network namespace (unshare -rn) here";
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    // A malformed server in the settings file is told once; the built-in
    // server stands in for it.
    SetServer(dir, "ftp://lists@lists.quorvane.example/pub/lists/Other/");
    const CliRun run = Update(dir, "", "unshare -rn");
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err.rfind("Malformed update server URL \"ftp://lists@lists.quorvane.example/pub/lists/Other/\": "
                            "it names no password (USER:PASSWORD@)\n",
                            0),
              0u)
        << run.err;
    EXPECT_EQ(run.err.find("Malformed", 1), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Connecting...\nSocket Error # 11001\r\nHost not found.\n"
                           "Check the update server with --update-server or in quorvane.conf.\n"),
              std::string::npos)
        << run.err;
}

TEST(UpdateCli, AnInterruptAbortsTheDownloadRemovesThePartAndEndsByTheSignal)
{
    using namespace std::chrono_literals;
    const std::string remote = GeneratedListFile("8", 40);
    const std::string half = remote.substr(0, remote.size() / 2);
    const struct Case {
        int signalNumber;
        /// What the server sends before it stops: half of the file (a slow
        /// server), or all of it and the end of the data, holding back only
        /// the final reply, the last step before the install's rename.
        const std::string& sent;
    } cases[] = {{SIGINT, half}, {SIGTERM, half}, {SIGINT, remote}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.signalNumber);
        SCOPED_TRACE(c.sent.size());
        ::quorvane::test::ScriptedPeer peer;
        ::quorvane::test::ScriptUpdateUpToDownload(peer, "pub/lists/Other/");
        ::quorvane::test::ScriptDownloadStart(peer, "213 " + std::to_string(remote.size())).SendData(c.sent);
        if (c.sent.size() == remote.size())
            peer.CloseData();
        peer.Expect("ABOR").ExpectClosed();
        peer.Start();
        ::quorvane::test::TempDir dir{"quorvane-cli-update"};
        const std::string local = GeneratedListFile("7", 1);
        WriteBytes(dir.Path() / "gcmList.xml", local);
        const std::filesystem::path part = dir.Path() / "gcmList.BAK.part";

        ::quorvane::test::CliProcess cli(
            dir, "update --update-server ftp://lists:x@127.0.0.1:" + std::to_string(peer.Port()) + "/pub/lists/Other/");
        const auto received = [&part] {
            std::error_code missing;
            const std::uintmax_t size = std::filesystem::file_size(part, missing);
            return missing ? 0 : size;
        };
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (received() < c.sent.size() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(20ms);
        ASSERT_EQ(received(), c.sent.size());
        cli.Signal(c.signalNumber);
        const CliRun run = cli.Wait();

        EXPECT_EQ(run.signal, c.signalNumber) << run.err;
        EXPECT_EQ(run.err.substr(run.err.size() - std::min<std::size_t>(run.err.size(), 13)), "Interrupted.\n")
            << run.err;
        EXPECT_FALSE(std::filesystem::exists(part));
        EXPECT_FALSE(std::filesystem::exists(dir.Path() / "gcmList.BAK"));
        EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), local);
        EXPECT_TRUE(peer.Finish()) << peer.Failure();
    }
}

TEST(UpdateCli, AnInterruptDuringANameLookUpThatNeverAnswersEndsByTheSignalAtOnce)
{
    using namespace std::chrono_literals;
    // A name server that never answers, and a resolver that would wait on it for minutes.
    QUORVANE_RERUN_IN_PRIVATE_NETWORK(
        {"127.0.0.1 localhost\n", "nameserver 127.0.0.1\noptions timeout:30 attempts:5\n", true});
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    const std::string local = GeneratedListFile("7", 1);
    WriteBytes(dir.Path() / "gcmList.xml", local);
    ::quorvane::test::CliProcess cli(dir, "update --update-server ftp://lists:x@lists.quorvane.example/pub/");
    const auto started = [&dir] {
        std::error_code missing;
        return std::filesystem::file_size(dir.Path() / "stderr.txt", missing) > 0 && !missing;
    };
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while (!started() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(20ms);
    // Well inside the look-up, which starts right after "Connecting...".
    std::this_thread::sleep_for(300ms);
    const auto interrupted = std::chrono::steady_clock::now();
    cli.Signal(SIGINT);
    const CliRun run = cli.Wait();

    EXPECT_LT(std::chrono::steady_clock::now() - interrupted, 2s);
    EXPECT_EQ(run.signal, SIGINT) << run.err;
    EXPECT_EQ(run.err, "Connecting...\nInterrupted.\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), local);
}

TEST(UpdateCli, AFileSizeLimitFailsTheWriteWithoutEndingTheProgramAndKeepsTheList)
{
    const std::string remote = GeneratedListFile("8", 1000);
    UpdateServer server(remote);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    const std::string local = GeneratedListFile("7", 1);
    WriteBytes(dir.Path() / "gcmList.xml", local);
    ASSERT_GT(remote.size(), 64u * 1024);
    // prlimit sets the limit (setrlimit) in the child, which then runs the
    // program; without SIGXFSZ ignored, the write past it would end it.
    const CliRun run = Update(dir, "--update-server '" + server.Url() + "'", "prlimit --fsize=65536");

    EXPECT_EQ(run.signal, 0) << run.err;
    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string part = (dir.Path() / "gcmList.BAK.part").string();
    EXPECT_NE(run.err.find("Cannot write file \"" + part + "\". File too large.\n"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(part));
    EXPECT_FALSE(std::filesystem::exists(dir.Path() / "gcmList.BAK"));
    EXPECT_EQ(ReadBytes(dir.Path() / "gcmList.xml"), local);
}

TEST(UpdateCli, AFullDiskNamesTheFileAndTheCauseAndKeepsTheList)
{
    // A tiny file system of its own in a private mount namespace.
    if (std::system("unshare -rm true >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "cannot create a private mount namespace (unshare -rm) here";
    const std::string remote = GeneratedListFile("8", 1000);
    UpdateServer server(remote);
    ::quorvane::test::TempDir dir{"quorvane-cli-update"};
    const std::string local = GeneratedListFile("7", 1);
    WriteBytes(dir.Path() / "gcmList.xml", local);
    std::filesystem::create_directories(dir.Path() / "disk");
    ASSERT_GT(remote.size(), 64u * 1024);
    // The folder's files as the program left them are copied out before the
    // namespace, and its file system, go.
    const std::string wrapper =
        "unshare -rm sh -c 'mount -t tmpfs -o size=64k tmpfs disk && cp gcmList.xml disk/ && cd disk && "
        "\"$@\"; status=$?; ls -A >../left.txt; cp gcmList.xml ../after.xml; exit $status' sh";
    const CliRun run = ::quorvane::test::Cli(dir, "update --update-server '" + server.Url() + "'", wrapper);

    EXPECT_EQ(run.exitCode, 1) << run.err;
    const std::string part = (dir.Path() / "disk" / "gcmList.BAK.part").string();
    EXPECT_NE(run.err.find("Cannot write file \"" + part + "\". No space left on device.\n"), std::string::npos)
        << run.err;
    EXPECT_EQ(ReadBytes(dir.Path() / "left.txt"), "gcmList.xml\n");
    EXPECT_EQ(ReadBytes(dir.Path() / "after.xml"), local);
}

} // namespace
} // namespace quorvane::app
