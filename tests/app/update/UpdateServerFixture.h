#pragma once

#include "app/update/UpdateSettings.h"
#include "app/update/UpdateSink.h"
#include "tests/support/FtpServerProcess.h"
#include "tests/support/ListFiles.h"
#include "tests/support/TempDir.h"

#include <memory>
#include <string>
#include <vector>

namespace quorvane::app::test {

using ::quorvane::test::GeneratedListFile;
using ::quorvane::test::ReadBytes;
using ::quorvane::test::TempDir;
using ::quorvane::test::WriteBytes;

/// A real FTP server (pyftpdlib on 127.0.0.1) holding the Main List in
/// "pub/lists/Other/", and the settings that reach it.
class UpdateServer {
public:
    static constexpr const char* Directory = "pub/lists/Other/";

    /// Serves `remoteList` as "gcmList.xml" (nothing when empty); `faults`
    /// as ftpd.py's --fault values.
    explicit UpdateServer(const std::string& remoteList, std::vector<std::string> faults = {})
    {
        if (!remoteList.empty())
            WriteBytes(root_.Path() / Directory / "gcmList.xml", remoteList);
        std::filesystem::create_directories(root_.Path() / Directory);
        WriteBytes(root_.Path() / Directory / "readme.txt", "lists\n");
        ::quorvane::test::PyftpdlibOptions options;
        options.Root = root_.Path().string();
        options.User = "lists";
        options.Password = "pa:ss@word";
        options.Faults = std::move(faults);
        server_ = std::make_unique<::quorvane::test::FtpServerProcess>(
            ::quorvane::test::FtpServerProcess::StartPyftpdlib(options));
    }

    /// Settings for this server with a short time-out.
    UpdateSettings Settings() const
    {
        UpdateSettings settings;
        settings.Host = "127.0.0.1";
        settings.Port = server_->Port();
        settings.Username = "lists";
        settings.Password = "pa:ss@word";
        settings.Directory = Directory;
        settings.ReadTimeoutMs = 10000;
        return settings;
    }

    /// The same as an --update-server value.
    std::string Url() const
    {
        return "ftp://lists:pa%3Ass%40word@127.0.0.1:" + std::to_string(server_->Port()) + "/" + Directory;
    }

private:
    TempDir root_{"quorvane-update-server"};
    std::unique_ptr<::quorvane::test::FtpServerProcess> server_;
};

/// Records what the update flow reports.
class RecordingUpdateSink : public UpdateSink {
public:
    void MainStatus(const QString& text) override { main.push_back(text.toStdString()); }
    void WindowStatus(const QString& text) override { window.push_back(text.toStdString()); }
    void ShowListing(const std::vector<std::string>& lines) override { listing = lines; }
    void DownloadProgress(std::int64_t bytes) override { progress.push_back(bytes); }

    std::vector<std::string> main;
    std::vector<std::string> window;
    std::vector<std::string> listing;
    std::vector<std::int64_t> progress;
};

} // namespace quorvane::app::test
