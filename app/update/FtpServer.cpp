#include "app/update/FtpServer.h"

#include "app/update/ServerUrlError.h"
#include "net/ftp/FtpClient.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>
#include <utility>
#include <vector>

namespace quorvane::app {

namespace {

constexpr const char* kMask = "***";

int HexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

/// A fault of a URL in words, before it is known which server the URL names.
struct Fault {
    std::string reason;
};

std::string Decoded(const std::string& text, const char* what)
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
            throw Fault{std::string("bad %-escape in the ") + what};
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

/// HOST[:PORT] of a URL (an IPv6 address in brackets), the port 21 when none
/// is named.
std::pair<std::string, std::int32_t> HostAndPort(const std::string& hostPort)
{
    std::string host = hostPort;
    std::string portText;
    bool hasPort = false;
    if (!hostPort.empty() && hostPort.front() == '[') {
        // RFC 3986: an IPv6 address stands in brackets, the port after them.
        const std::size_t close = hostPort.find(']');
        if (close == std::string::npos)
            throw Fault{"the IPv6 address has no closing bracket"};
        host = hostPort.substr(1, close - 1);
        const std::string after = hostPort.substr(close + 1);
        if (!after.empty() && after.front() != ':')
            throw Fault{"only a port may follow the IPv6 address"};
        hasPort = !after.empty();
        portText = hasPort ? after.substr(1) : std::string();
        if (host.empty())
            throw Fault{"the host is empty"};
        if (!IsIpv6Text(host))
            throw Fault{"the brackets hold no IPv6 address"};
    } else {
        // With more than one colon the port cannot be told from the address.
        if (std::count(hostPort.begin(), hostPort.end(), ':') > 1)
            throw Fault{"an IPv6 address must be in brackets"};
        const std::size_t portColon = hostPort.rfind(':');
        if (portColon != std::string::npos) {
            host = hostPort.substr(0, portColon);
            portText = hostPort.substr(portColon + 1);
            hasPort = true;
        }
    }
    std::int32_t port = ftp::DefaultPort;
    if (hasPort) {
        const bool digits =
            !portText.empty() && portText.size() <= 5 &&
            std::all_of(portText.begin(), portText.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
        const long value = digits ? std::stol(portText) : 0;
        if (value < 1 || value > 65535)
            throw Fault{"the port must be a number from 1 to 65535"};
        port = static_cast<std::int32_t>(value);
    }
    if (host.empty())
        throw Fault{"the host is empty"};
    if (HasControlOrBlank(host))
        throw Fault{"the host holds blanks"};
    return {host, port};
}

/// The server `url` names; throws Fault.
FtpServer ParsedUrl(const std::string& url)
{
    const std::optional<ftp::FtpSecurity> security = FtpServer::UrlSecurity(url);
    if (!security)
        throw Fault{"it must start with ftp:// or ftpes://"};
    const std::string rest = url.substr(FtpServer::SchemeOf(*security).size());

    const std::size_t slash = rest.find('/');
    if (slash == std::string::npos || slash + 1 >= rest.size())
        throw Fault{"it names no directory (ftp://USER:PASSWORD@HOST:PORT/PATH/)"};
    const std::string authority = rest.substr(0, slash);
    std::string directory = rest.substr(slash + 1);

    const std::size_t at = authority.rfind('@');
    if (at == std::string::npos)
        throw Fault{"it names no account (USER:PASSWORD@)"};
    const std::string userInfo = authority.substr(0, at);
    const std::size_t colon = userInfo.find(':');
    if (colon == std::string::npos)
        throw Fault{"it names no password (USER:PASSWORD@)"};
    const std::string user = Decoded(userInfo.substr(0, colon), "account");
    const std::string password = Decoded(userInfo.substr(colon + 1), "password");
    if (user.empty())
        throw Fault{"the account is empty"};
    // Account and password travel on one command line each: a line break
    // inside would let the URL send commands of its own.
    if (user.find_first_of("\r\n") != std::string::npos || password.find_first_of("\r\n") != std::string::npos)
        throw Fault{"the account or password holds a line break"};

    const auto [host, port] = HostAndPort(authority.substr(at + 1));
    if (HasControlOrBlank(directory))
        throw Fault{"the path holds blanks"};
    if (directory.back() != '/')
        directory += '/';

    FtpServer server;
    server.Security = *security;
    server.Host = host;
    server.Port = port;
    server.Username = user;
    server.Password = password;
    server.Directory = directory;
    return server;
}

} // namespace

FtpServer FtpServer::BuiltIn()
{
    FtpServer server;
    server.Host = "lists.quorvane.example";
    server.Username = "quorvane";
    server.Password = "gcm-lists";
    server.Directory = "pub/lists/Other/";
    return server;
}

FtpServer FtpServer::Parse(const std::string& url, Role role)
{
    try {
        return ParsedUrl(url);
    } catch (const Fault& fault) {
        throw ServerUrlError(url, fault.reason, role);
    }
}

std::pair<std::string, std::int32_t> FtpServer::ParseHostAndPort(const std::string& text)
{
    try {
        return HostAndPort(text);
    } catch (const Fault& fault) {
        throw std::invalid_argument(fault.reason);
    }
}

std::string FtpServer::Url(UrlPassword password) const
{
    std::string url = SchemeOf(Security) + Encoded(Username);
    if (password != UrlPassword::Omitted)
        url += ':' + (password == UrlPassword::Masked ? std::string(kMask) : Encoded(Password));
    // A host with colons is an IPv6 address, which a URL puts in brackets.
    const bool brackets = Host.find(':') != std::string::npos;
    url += '@' + (brackets ? '[' + Host + ']' : Host);
    return url + ':' + std::to_string(Port) + '/' + Directory;
}

std::string FtpServer::MaskedUrl(const std::string& text)
{
    // Without "://" the scheme is taken to end at the first ":" and the
    // slashes after it, and failing that there is taken to be none.
    const std::size_t separator = text.find("://");
    std::vector<std::size_t> starts{separator == std::string::npos ? 0 : separator + 3};
    if (separator == std::string::npos && text.find(':') != std::string::npos)
        starts.insert(starts.begin(), text.find_first_not_of('/', text.find(':') + 1));
    for (const std::size_t start : starts) {
        const std::size_t colon = start == std::string::npos ? start : text.find(':', start);
        if (colon == std::string::npos)
            continue;
        std::size_t at = text.rfind('@', text.find('/', colon));
        // A password holding a "/" has no "@" before the next "/": the
        // account part then ends at the last "@" of all.
        if (at == std::string::npos || at < colon)
            at = text.rfind('@');
        if (at != std::string::npos && at > colon)
            return text.substr(0, colon + 1) + kMask + text.substr(at);
    }
    return text;
}

const std::string& FtpServer::SchemeOf(ftp::FtpSecurity security)
{
    static const std::string plain = "ftp://";
    static const std::string tls = "ftpes://";
    return security == ftp::FtpSecurity::RequireTls ? tls : plain;
}

std::optional<ftp::FtpSecurity> FtpServer::UrlSecurity(const std::string& url)
{
    for (const ftp::FtpSecurity security : {ftp::FtpSecurity::Plain, ftp::FtpSecurity::RequireTls}) {
        const std::string& scheme = SchemeOf(security);
        if (url.compare(0, scheme.size(), scheme) == 0)
            return security;
    }
    return std::nullopt;
}

void FtpServer::ConfigureClient(ftp::FtpClient& ftp) const
{
    ftp.SetHost(Host);
    ftp.SetPort(Port);
    ftp.Username = Username;
    ftp.Password = Password;
    // Without a limit a server that stops answering would keep the window
    // from ever opening. Connects and data connections take the same limit.
    ftp.ReadTimeout = ReadTimeoutMs;
    ftp.DataConnectTimeout = ReadTimeoutMs;
    ftp.ProgressFloorBytes = ProgressFloorBytes;
    ftp.ProgressFloorTimeMs = ProgressFloorTimeMs;
    // Most users sit behind a NAT router or a firewall that drops incoming
    // connections, and many servers refuse active mode: passive first, active
    // only for a server that refuses "PASV".
    ftp.Passive = true;
    ftp.PassiveFallsBackToActive = true;
}

} // namespace quorvane::app
