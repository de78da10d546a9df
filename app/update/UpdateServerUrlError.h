#pragma once

#include "app/update/UpdateError.h"

#include <string>

namespace quorvane::app {

/// An --update-server value that is not ftp://USER:PASSWORD@HOST[:PORT]/PATH/:
/// "Malformed update server URL "<url>": <what is wrong>".
class UpdateServerUrlError : public UpdateError {
public:
    UpdateServerUrlError(const std::string& url, const std::string& reason, const char* server = "update server")
        : UpdateError(std::string("Malformed ") + server + " URL \"" + url + "\": " + reason),
          url_(url),
          reason_(reason)
    {}

    /// The same fault found in the URL of the server reports are sent to:
    /// "Malformed report server URL ...".
    UpdateServerUrlError ForReportServer() const { return {url_, reason_, "report server"}; }

private:
    std::string url_;
    std::string reason_;
};

} // namespace quorvane::app
