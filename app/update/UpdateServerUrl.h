#pragma once

#include "app/update/UpdateSettings.h"

#include <string>

namespace quorvane::app {

/// The value of `--update-server`: ftp://USER:PASSWORD@HOST[:PORT]/PATH/, where HOST
/// is a name, a dotted quad or an IPv6 address in brackets ("[::1]", RFC 3986).
class UpdateServerUrl {
public:
    /// `base` with host, port (21 when the URL names none), account, password
    /// and directory (PATH without the leading "/", a "/" appended when missing)
    /// taken from `url`; the time-out stays. "%XX" escapes in the account and
    /// password are decoded, so they may hold ":" and "@". Raises
    /// UpdateServerUrlError for anything else: another scheme, no account or
    /// password, an empty host, an IPv6 address without brackets, a port outside
    /// 1..65535, no path.
    static UpdateSettings Apply(const std::string& url, UpdateSettings base = UpdateSettings::Fixed());
};

} // namespace quorvane::app
