// The server value: every part of its URL read, malformed ones refused
// without the password, and the URL written back.
#include "app/update/FtpServer.h"
#include "app/update/ServerUrlError.h"

#include <gtest/gtest.h>

namespace quorvane::app {
namespace {

TEST(FtpServer, ReadsEveryPartOfItsUrl)
{
    struct Case {
        const char* url;
        const char* host;
        int port;
        const char* user;
        const char* password;
        const char* directory;
        ftp::FtpSecurity security = ftp::FtpSecurity::Plain;
    };
    constexpr auto tls = ftp::FtpSecurity::RequireTls;
    const Case cases[] = {
        {"ftp://u:p@127.0.0.1:2121/lists/Other/", "127.0.0.1", 2121, "u", "p", "lists/Other/"},
        {"ftp://u:p@host.example/Other", "host.example", 21, "u", "p", "Other/"},
        {"ftp://a%3Ab:c%40d%25@h:1/x/", "h", 1, "a:b", "c@d%", "x/"},
        {"ftp://u:@h:65535/Other/", "h", 65535, "u", "", "Other/"},
        {"ftp://u:p@q@h:21/Other/", "h", 21, "u", "p@q", "Other/"},
        {"ftp://u:p@[::1]:2121/path/", "::1", 2121, "u", "p", "path/"},
        {"ftp://u:p@[fd00::5]/Other/", "fd00::5", 21, "u", "p", "Other/"},
        {"ftpes://u:p@lists.example.org/Other/", "lists.example.org", 21, "u", "p", "Other/", tls},
        {"ftpes://u:p@[::1]:2121/path/", "::1", 2121, "u", "p", "path/", tls},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        const FtpServer s = FtpServer::Parse(c.url);
        EXPECT_EQ(s.Host, c.host);
        EXPECT_EQ(s.Port, c.port);
        EXPECT_EQ(s.Username, c.user);
        EXPECT_EQ(s.Password, c.password);
        EXPECT_EQ(s.Directory, c.directory);
        EXPECT_EQ(s.ReadTimeoutMs, FtpServer().ReadTimeoutMs);
        EXPECT_EQ(s.Security, c.security);
        EXPECT_EQ(FtpServer::Parse(s.Url()).Security, c.security);
    }
}

TEST(FtpServer, RefusesMalformedUrlsWithoutThePassword)
{
    // Each URL holds the password "Hunter2-Secret" where a user would put it
    // (or "Hunter2" where the URL does not reach that far).
    const char* bad[] = {
        "http://u:Hunter2-Secret@h:21/Other/",
        "ftp://u:Hunter2-Secret@h:0/Other/",
        "ftp://probe:Hunter2-Secret@127.0.0.1:99999/x/",
        "ftp://u:Hunter2-Secret@h:2x/Other/",
        "ftp://u:Hunter2-Secret@h:/Other/",
        "ftp://u:Hunter2-Secret@h:21",
        "ftp://u:Hunter2-Secret@h:21/",
        "ftp://u%0D%0ASITE:Hunter2-Secret@h/Other/",
        "ftp://u:Hunter2-Secret%0A@h/Other/",
        "ftp://u:Hunter2-Secret%zz@h/Other/",
        "ftp://u:Hunter2-Secret@h h/Other/",
        "ftp://u:Hunter2-Secret@h/Oth er/",
        "ftp://u:Hunter2-Secret@[::1/Other/",
        "ftp://u:Hunter2-Secret@[::1]2121/Other/",
        "ftp://u:Hunter2-Secret@[]:21/Other/",
        "ftp://u:Hunter2-Secret@[host.example]/Other/",
        "ftp://u:Hunter2-Secret@[::1]:/Other/",
        "ftp://u:Hunter2-Secret@:21/Other/",
        "ftp://:Hunter2-Secret@h:21/Other/",
        "ftp://u:Hunter2/Secret@h/Other/",
        "ftps://u:Hunter2-Secret@h/Other/",
        "ftpes:/u:Hunter2-Secret@h/Other/",
        "u:Hunter2-Secret@h/Other/",
        "ftpes://u:Hunter2-Secret@::1/Other/",
    };
    for (const char* url : bad) {
        SCOPED_TRACE(url);
        for (const FtpServer::Role role : {FtpServer::Role::Update, FtpServer::Role::Report}) {
            try {
                FtpServer::Parse(url, role);
                ADD_FAILURE() << "accepted";
            } catch (const ServerUrlError& e) {
                const std::string message = e.what();
                const std::string start = role == FtpServer::Role::Update ? "Malformed update server URL \""
                                                                          : "Malformed report server URL \"";
                EXPECT_EQ(message.rfind(start, 0), 0u) << message;
                EXPECT_EQ(message.find("Hunter2"), std::string::npos) << message;
                EXPECT_NE(message.find(":***@"), std::string::npos) << message;
            }
        }
    }
    // The rule: the account and host stay, the password goes.
    EXPECT_STREQ(ServerUrlError("ftp://probe:Hunter2-Secret@127.0.0.1:99999/x/", "the port must be a number",
                                FtpServer::Role::Update)
                     .what(),
                 "Malformed update server URL \"ftp://probe:***@127.0.0.1:99999/x/\": the port must be a number");
    // A URL without a password has nothing to hide.
    for (const char* url : {"", "ftp://h:21/Other/", "ftp://u@h:21/Other/"}) {
        try {
            FtpServer::Parse(url);
            ADD_FAILURE() << "accepted " << url;
        } catch (const ServerUrlError& e) {
            EXPECT_EQ(std::string(e.what()).rfind("Malformed update server URL \"" + std::string(url) + "\": ", 0), 0u)
                << e.what();
        }
    }
}

TEST(FtpServer, AnIpv6AddressWithoutBracketsIsNamedAsSuch)
{
    for (const char* url : {"ftp://u:p@::1/Other/", "ftp://u:p@fd00::5:2121/Other/"}) {
        try {
            FtpServer::Parse(url);
            ADD_FAILURE() << "accepted " << url;
        } catch (const ServerUrlError& e) {
            EXPECT_EQ(e.what(), "Malformed update server URL \"" + FtpServer::MaskedUrl(url) +
                                    "\": an IPv6 address must be in brackets");
        }
    }
}

TEST(FtpServer, ItsUrlIsReadBackByParseAndShownWithoutThePassword)
{
    FtpServer server;
    server.Host = "lists.example";
    server.Port = 2121;
    server.Directory = "pub/lists/Other/";
    for (const char* password : {"plain", "", "p@ss:w/rd%20 x", "\xc3\xa4\xc3\xb6"}) {
        SCOPED_TRACE(password);
        server.Username = std::string("u:") + password;
        server.Password = password;
        const FtpServer read = FtpServer::Parse(server.Url());
        EXPECT_EQ(read.Host, server.Host);
        EXPECT_EQ(read.Port, server.Port);
        EXPECT_EQ(read.Username, server.Username);
        EXPECT_EQ(read.Password, server.Password);
        EXPECT_EQ(read.Directory, server.Directory);
    }
    EXPECT_EQ(server.Url(FtpServer::UrlPassword::Omitted),
              "ftp://u%3A%C3%A4%C3%B6@lists.example:2121/pub/lists/Other/");
    EXPECT_EQ(server.Url(FtpServer::UrlPassword::Masked),
              "ftp://u%3A%C3%A4%C3%B6:***@lists.example:2121/pub/lists/Other/");
    // An IPv6 address goes in brackets.
    server.Host = "fd00::5";
    EXPECT_EQ(FtpServer::Parse(server.Url()).Host, "fd00::5");
}

} // namespace
} // namespace quorvane::app
