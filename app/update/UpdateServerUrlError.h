#pragma once

#include "app/update/UpdateError.h"

#include <string>

namespace quorvane::app {

/// An --update-server value that is not ftp://USER:PASSWORD@HOST[:PORT]/PATH/:
/// "Malformed update server URL "<url>": <what is wrong>".
class UpdateServerUrlError : public UpdateError {
public:
    UpdateServerUrlError(const std::string& url, const std::string& reason)
        : UpdateError("Malformed update server URL \"" + url + "\": " + reason)
    {}
};

} // namespace quorvane::app
