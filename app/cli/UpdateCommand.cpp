#include "app/cli/UpdateCommand.h"

#include "app/cli/UsageError.h"
#include "app/list/MainList.h"
#include "app/list/MessageWithFullStop.h"
#include "app/update/UpdateFlow.h"
#include "app/update/UpdateServerUrl.h"
#include "app/update/UpdateServerUrlError.h"
#include "app/update/UpdateSink.h"

#include <exception>
#include <iostream>

namespace quorvane::app::cli {

namespace {

/// Status texts on standard error, the listing on the command's output.
class ConsoleSink : public UpdateSink {
public:
    explicit ConsoleSink(std::ostream& out) : out_(out) {}

    void MainStatus(const QString& text) override { std::cerr << text.toStdString() << '\n'; }
    void WindowStatus(const QString& text) override { std::cerr << text.toStdString() << '\n'; }
    void ShowListing(const std::vector<std::string>& lines) override
    {
        for (const std::string& line : lines)
            out_ << line << '\n';
        out_.flush();
    }
    void DownloadProgress(std::int64_t) override {}

private:
    std::ostream& out_;
};

/// Keeps the List Summary from the start-up load out of the output.
class Discard : public StatusSink {
public:
    void SetStatusText(const QString&) override {}
};

UpdateSettings Settings(const std::vector<std::string>& arguments)
{
    UpdateSettings settings = UpdateSettings::Fixed();
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        std::string url;
        if (argument == "--update-server") {
            if (i + 1 >= arguments.size())
                throw UsageError("--update-server needs a URL");
            url = arguments[++i];
        } else if (argument.rfind("--update-server=", 0) == 0) {
            url = argument.substr(16);
        } else {
            throw UsageError("unexpected argument " + argument);
        }
        try {
            settings = UpdateServerUrl::Apply(url, settings);
        } catch (const UpdateServerUrlError& e) {
            throw UsageError(e.what());
        }
    }
    return settings;
}

int RunUpdate(const std::vector<std::string>& arguments, std::ostream& out)
{
    const UpdateSettings settings = Settings(arguments);
    MainList list;
    Discard summary;
    // As at program start: an unreadable Main List is reported and leaves the
    // version empty, so the update can replace it.
    try {
        list.LoadMainList(summary);
    } catch (const std::exception& e) {
        std::cerr << MessageWithFullStop(e.what()) << '\n';
    }

    ConsoleSink sink(out);
    UpdateFlow flow(list, settings);
    flow.Connect(sink);
    if (flow.DownloadAndInstall(sink) == UpdateOutcome::AlreadyUpToDate)
        std::cerr << "Your version is already up to date.\n";
    return 0;
}

} // namespace

const CliCommand& UpdateCommand()
{
    static const CliCommand command{
        "update", "[--update-server ftp://USER:PASSWORD@HOST:PORT/PATH/]",
        "fetches gcmList.xml from the update server and installs it when its version differs", &RunUpdate};
    return command;
}

} // namespace quorvane::app::cli
