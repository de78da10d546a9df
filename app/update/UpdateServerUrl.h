#pragma once

#include "app/update/UpdateSettings.h"

#include <optional>
#include <string>

namespace quorvane::app {

/// The value of `--update-server`: ftp://USER:PASSWORD@HOST[:PORT]/PATH/, where HOST
/// is a name, a dotted quad or an IPv6 address in brackets ("[::1]", RFC 3986); or the
/// same with ftpes://, which requires TLS (explicit FTPS, RFC 4217) on the same port.
class UpdateServerUrl {
public:
    /// `base` with security (from the scheme), host, port (21 when the URL names none), account, password
    /// and directory (PATH without the leading "/", a "/" appended when missing)
    /// taken from `url`; the time-out stays. "%XX" escapes in the account and
    /// password are decoded, so they may hold ":" and "@". Raises
    /// UpdateServerUrlError for anything else: another scheme, no account or
    /// password, an empty host, an IPv6 address without brackets, a port outside
    /// 1..65535, no path.
    static UpdateSettings Parse(const std::string& url, UpdateSettings base = UpdateSettings::Fixed());

    /// Parse() for the server Custom Lists are sent to (--submit-server,
    /// [submit] server): its faults name the report server.
    static UpdateSettings ParseReportServer(const std::string& url);

    /// Whether Format() writes the password.
    enum class Password { Written, Omitted };

    /// The URL that Parse() reads back into the host, port, account,
    /// password and directory of `settings`: ftp://USER:PASSWORD@HOST:PORT/PATH/
    /// (ftpes:// when it requires TLS),
    /// with "%XX" escapes for the bytes of the account and password that the
    /// URL would otherwise misread; without ":PASSWORD" when it is Omitted.
    static std::string Format(const UpdateSettings& settings, Password password = Password::Written);

    /// "ftp://" or "ftpes://".
    static const std::string& SchemeOf(ftp::FtpSecurity security);
    /// The security a URL's scheme asks for; none for another scheme.
    static std::optional<ftp::FtpSecurity> UrlSecurity(const std::string& url);
};

} // namespace quorvane::app
