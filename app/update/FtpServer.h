#pragma once

#include "net/ftp/FtpTypes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <utility>

namespace quorvane::ftp {
class FtpClient;
} // namespace quorvane::ftp

namespace quorvane::app {

/// One FTP server as the program reaches it: scheme, host, port, account,
/// folder, and how long it waits. It is parsed once where it enters (an
/// option, the settings file, a dialog's field) and carried whole down to the
/// client; the list update and the reports each have one. What is known of the
/// server's certificate is not part of it: the trust store keeps that, and
/// every connection consults it (ServerConnection).
///
/// Its URL is ftp://USER:PASSWORD@HOST[:PORT]/PATH/, where HOST is a name, a
/// dotted quad or an IPv6 address in brackets ("[::1]", RFC 3986); or the same
/// with ftpes://, which requires TLS (explicit FTPS, RFC 4217) on the same port.
struct FtpServer {
    /// What a server is for, as the faults of its URL name it: "update server"
    /// or "report server".
    enum class Role { Update, Report };
    /// How Url() writes the password: as it is, as "***" (every message), or
    /// not at all (with its ":").
    enum class UrlPassword { Written, Masked, Omitted };

    /// `FtpSecurity::RequireTls` for an ftpes:// server: TLS or nothing.
    ftp::FtpSecurity Security = ftp::FtpSecurity::Plain;
    std::string Host;
    std::int32_t Port = ftp::DefaultPort;
    std::string Username;
    std::string Password;
    /// Relative path sent with "CWD", ending in "/".
    std::string Directory;
    /// Most milliseconds the client waits for any reply or data ("Read
    /// Timeout"), for a connect ("Connect timed out.") and for the server to
    /// open an active-mode data connection; more than 0.
    std::int32_t ReadTimeoutMs = 60000;
    /// A reply or transfer that brings fewer than `ProgressFloorBytes` bytes in
    /// `ProgressFloorTimeMs` ms ends with "Read Timeout" too, so a server that
    /// sends a byte now and then cannot keep the update busy for ever.
    std::int32_t ProgressFloorBytes = 1024;
    std::int32_t ProgressFloorTimeMs = 60000;
    /// The largest list the flow downloads; a larger one fails with "File too
    /// large." (the largest real list is well under 100 MiB).
    std::int64_t MaxDownloadBytes = ftp::DefaultMaxRetrievalBytes;

    /// The program's own update server: lists.quorvane.example port 21,
    /// account "quorvane", directory "pub/lists/Other/".
    static FtpServer BuiltIn();

    /// The server `url` names: security (from the scheme), host, port (21 when
    /// the URL names none), account, password and directory (PATH without the
    /// leading "/", a "/" appended when missing); the waits are the defaults.
    /// "%XX" escapes in the account and password are decoded, so they may hold
    /// ":" and "@". Raises ServerUrlError, naming the server by `role`, for
    /// anything else: another scheme, no account or password, an empty host,
    /// an IPv6 address without brackets, a port outside 1..65535, no path.
    static FtpServer Parse(const std::string& url, Role role = Role::Update);

    /// The URL that Parse() reads back into this server's host, port, account,
    /// password and directory: ftp://USER:PASSWORD@HOST:PORT/PATH/ (ftpes://
    /// when it requires TLS), with "%XX" escapes for the bytes of the account
    /// and password that the URL would otherwise misread. Every message that
    /// names a server writes it `Masked`.
    std::string Url(UrlPassword password = UrlPassword::Written) const;

    /// `text`, a URL that may not parse, as a message names it: everything
    /// between the first ":" after "scheme://" and the last "@" before the next
    /// "/" is the password, written "***"; a text without such a part stays as
    /// it is.
    static std::string MaskedUrl(const std::string& text);

    /// HOST[:PORT] as a URL writes it (an IPv6 address in brackets), with
    /// the port 21 when none is named. Throws std::invalid_argument with what
    /// is wrong, in the words of Parse's faults.
    static std::pair<std::string, std::int32_t> ParseHostAndPort(const std::string& text);

    /// "ftp://" or "ftpes://".
    static const std::string& SchemeOf(ftp::FtpSecurity security);
    /// The security a URL's scheme asks for; none for another scheme.
    static std::optional<ftp::FtpSecurity> UrlSecurity(const std::string& url);

    /// Sets `ftp` up for this server as every command uses it: host, port
    /// and account; every wait within `ReadTimeoutMs` and the progress floor;
    /// passive first, active only for a server that refuses it. Whether TLS
    /// is required is ServerConnection's to say.
    void ConfigureClient(ftp::FtpClient& ftp) const;
};

} // namespace quorvane::app
