#pragma once

#include "app/update/FtpServer.h"
#include "app/update/UpdateError.h"

#include <string>

namespace quorvane::app {

/// A server URL that is not ftp://USER:PASSWORD@HOST[:PORT]/PATH/:
/// "Malformed update server URL "<url>": <what is wrong>" ("report server"
/// for the server reports are sent to), the URL with its password masked.
class ServerUrlError : public UpdateError {
public:
    ServerUrlError(const std::string& url, const std::string& reason, FtpServer::Role role)
        : UpdateError(std::string("Malformed ") + (role == FtpServer::Role::Report ? "report" : "update") +
                      " server URL \"" + FtpServer::MaskedUrl(url) + "\": " + reason)
    {}
};

} // namespace quorvane::app
