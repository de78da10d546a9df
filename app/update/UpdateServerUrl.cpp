#include "app/update/UpdateServerUrl.h"

#include "app/update/UpdateServerUrlError.h"

#include <algorithm>
#include <cctype>

namespace quorvane::app {

namespace {

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

std::string Decoded(const std::string& url, const std::string& text, const char* what)
{
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        const bool complete = i + 2 < text.size();
        const int high = complete ? HexValue(text[i + 1]) : -1;
        const int low = complete ? HexValue(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            throw UpdateServerUrlError(url, std::string("bad %-escape in the ") + what);
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return out;
}

/// `text` with the bytes that end or split an account or password in a URL
/// ("%", ":", "@", "/"), blanks, control bytes and non-ASCII bytes escaped.
std::string Encoded(const std::string& text)
{
    static const char* const kHex = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte <= ' ' || byte >= 0x7f || c == '%' || c == ':' || c == '@' || c == '/') {
            out += '%';
            out += kHex[byte >> 4];
            out += kHex[byte & 0x0f];
        } else {
            out += c;
        }
    }
    return out;
}

// Hex digits and colons, with a dotted IPv4 tail allowed (::ffff:10.0.0.5); at
// least two colons. The transport checks the address itself.
bool IsIpv6Text(const std::string& text)
{
    if (std::count(text.begin(), text.end(), ':') < 2)
        return false;
    return std::all_of(text.begin(), text.end(),
                       [](unsigned char c) { return std::isxdigit(c) || c == ':' || c == '.'; });
}

bool HasControlOrBlank(const std::string& text)
{
    for (unsigned char c : text)
        if (c <= ' ' || c == 0x7f)
            return true;
    return false;
}

} // namespace

const std::string& UpdateServerUrl::SchemeOf(ftp::FtpSecurity security)
{
    static const std::string plain = "ftp://";
    static const std::string tls = "ftpes://";
    return security == ftp::FtpSecurity::RequireTls ? tls : plain;
}

std::optional<ftp::FtpSecurity> UpdateServerUrl::UrlSecurity(const std::string& url)
{
    for (const ftp::FtpSecurity security : {ftp::FtpSecurity::Plain, ftp::FtpSecurity::RequireTls}) {
        const std::string& scheme = SchemeOf(security);
        if (url.compare(0, scheme.size(), scheme) == 0)
            return security;
    }
    return std::nullopt;
}

UpdateSettings UpdateServerUrl::Parse(const std::string& url, UpdateSettings base)
{
    const std::optional<ftp::FtpSecurity> security = UrlSecurity(url);
    if (!security)
        throw UpdateServerUrlError(url, "it must start with ftp:// or ftpes://");
    const std::string rest = url.substr(SchemeOf(*security).size());

    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 >= rest.size())
        throw UpdateServerUrlError(url, "it names no directory (ftp://USER:PASSWORD@HOST:PORT/PATH/)");
    const std::string authority = rest.substr(0, slash);
    std::string directory = rest.substr(slash + 1);

    const std::size_t at = authority.rfind('@');
    if (at == std::string::npos)
        throw UpdateServerUrlError(url, "it names no account (USER:PASSWORD@)");
    const std::string userInfo = authority.substr(0, at);
    const std::string hostPort = authority.substr(at + 1);

    const std::size_t colon = userInfo.find(':');
    if (colon == std::string::npos)
        throw UpdateServerUrlError(url, "it names no password (USER:PASSWORD@)");
    const std::string user = Decoded(url, userInfo.substr(0, colon), "account");
    const std::string password = Decoded(url, userInfo.substr(colon + 1), "password");
    if (user.empty())
        throw UpdateServerUrlError(url, "the account is empty");
    // Account and password travel on one command line each: a line break
    // inside would let the URL send commands of its own.
    if (user.find_first_of("\r\n") != std::string::npos || password.find_first_of("\r\n") != std::string::npos)
        throw UpdateServerUrlError(url, "the account or password holds a line break");

    std::string host = hostPort;
    std::string portText;
    bool hasPort = false;
    if (!hostPort.empty() && hostPort.front() == '[') {
        // RFC 3986: an IPv6 address stands in brackets, the port after them.
        const std::size_t close = hostPort.find(']');
        if (close == std::string::npos)
            throw UpdateServerUrlError(url, "the IPv6 address has no closing bracket");
        host = hostPort.substr(1, close - 1);
        const std::string after = hostPort.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            throw UpdateServerUrlError(url, "only a port may follow the IPv6 address");
        hasPort = !after.empty();
        portText = hasPort ? after.substr(1) : std::string();
        if (host.empty())
            throw UpdateServerUrlError(url, "the host is empty");
        if (!IsIpv6Text(host))
            throw UpdateServerUrlError(url, "the brackets hold no IPv6 address");
    } else {
        // With more than one colon the port cannot be told from the address.
        if (std::count(hostPort.begin(), hostPort.end(), ':') > 1)
            throw UpdateServerUrlError(url, "an IPv6 address must be in brackets");
        const std::size_t portColon = hostPort.rfind(':');
        if (portColon != std::string::npos) {
            host = hostPort.substr(0, portColon);
            portText = hostPort.substr(portColon + 1);
            hasPort = true;
        }
    }
    std::int32_t port = ftp::DefaultPort;
    if (hasPort) {
        const std::string& digits = portText;
        if (digits.empty() || digits.size() > 5)
            throw UpdateServerUrlError(url, "the port must be a number from 1 to 65535");
        long value = 0;
        for (char c : digits) {
            if (!std::isdigit(static_cast<unsigned char>(c)))
                throw UpdateServerUrlError(url, "the port must be a number from 1 to 65535");
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535)
            throw UpdateServerUrlError(url, "the port must be a number from 1 to 65535");
        port = static_cast<std::int32_t>(value);
    }
    if (host.empty())
        throw UpdateServerUrlError(url, "the host is empty");
    if (HasControlOrBlank(host))
        throw UpdateServerUrlError(url, "the host holds blanks");
    if (HasControlOrBlank(directory))
        throw UpdateServerUrlError(url, "the path holds blanks");
    if (directory.back() != '/')
        directory += '/';

    base.Security = *security;
    base.Host = host;
    base.Port = port;
    base.Username = user;
    base.Password = password;
    base.Directory = directory;
    return base;
}

UpdateSettings UpdateServerUrl::ParseReportServer(const std::string& url)
{
    try {
        return Parse(url);
    } catch (const UpdateServerUrlError& error) {
        throw error.ForReportServer();
    }
}

std::string UpdateServerUrl::Format(const UpdateSettings& settings, Password password)
{
    std::string url = SchemeOf(settings.Security) + Encoded(settings.Username);
    if (password == Password::Written)
        url += ':' + Encoded(settings.Password);
    // A host with colons is an IPv6 address, which a URL puts in brackets.
    const bool brackets = settings.Host.find(':') != std::string::npos;
    url += '@' + (brackets ? '[' + settings.Host + ']' : settings.Host);
    return url + ':' + std::to_string(settings.Port) + '/' + settings.Directory;
}

} // namespace quorvane::app
