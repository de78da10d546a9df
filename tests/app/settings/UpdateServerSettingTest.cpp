// The update server as both programs choose it: --update-server, else the
// settings file, else the built-in one; and the file as the menu writes it.
#include "app/settings/SettingsError.h"
#include "app/settings/SettingsKeys.h"
#include "app/settings/UpdateServerSetting.h"
#include "app/settings/UserSettings.h"
#include "app/update/FtpServer.h"
#include "tests/support/TempDir.h"
#include "tests/support/Unprivileged.h"

#include <QSettings>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace quorvane::app {
namespace {

using ::quorvane::test::ReadBytes;
using ::quorvane::test::TempDir;
using ::quorvane::test::WriteBytes;

class UpdateServerSettingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, QString::fromStdString(config()));
    }

    std::string config() const { return dir_.File("config"); }
    std::string file() const { return config() + "/quorvane/quorvane.conf"; }
    int mode() const
    {
        struct stat info {};
        return stat(file().c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
    }

    /// Chooses as the programs do, keeping what is reported.
    UpdateServerChoice choose(const std::optional<FtpServer>& option = std::nullopt)
    {
        return UpdateServerSetting::Choose(option, [this](const std::exception& e) { reports.push_back(e.what()); });
    }

    std::vector<std::string> reports;

private:
    TempDir dir_{"quorvane-settings"};
};

TEST_F(UpdateServerSettingTest, TheOptionOverridesTheFileWhichOverridesTheBuiltInServer)
{
    using Source = UpdateServerChoice::Source;
    const FtpServer option = FtpServer::Parse("ftp://opt:x@127.0.0.1:2000/o/");
    struct Case {
        const char* file; // nullptr: no file
        bool withOption;
        Source source;
        const char* host;
        const char* password;
        const char* report;
    };
    const Case cases[] = {
        {nullptr, false, Source::BuiltIn, "lists.quorvane.example", "gcm-lists", nullptr},
        {"[update]\nserver=ftp://mirror:pa%3Ass@10.1.2.3:2121/lists/Other/\n", false, Source::SettingsFile, "10.1.2.3",
         "pa:ss", nullptr},
        {"[update]\nserver=ftp://mirror:pa%3Ass@10.1.2.3:2121/lists/Other/\n", true, Source::CommandLine, "127.0.0.1",
         "x", nullptr},
        // Commas in a hand-written value are kept.
        {"[update]\nserver=ftp://u:a,b@h/x/\n", false, Source::SettingsFile, "h", "a,b", nullptr},
        {"[update]\nserver=\n", false, Source::BuiltIn, "lists.quorvane.example", "gcm-lists", nullptr},
        {"[update]\nserver=ftp://mirror@10.1.2.3/lists/\n", false, Source::BuiltIn, "lists.quorvane.example",
         "gcm-lists",
         "Malformed update server URL \"ftp://mirror@10.1.2.3/lists/\": it names no password (USER:PASSWORD@)"},
        // Overridden, a malformed file is not even read.
        {"[update]\nserver=http://mirror/\n", true, Source::CommandLine, "127.0.0.1", "x", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file ? c.file : "(no file)");
        std::filesystem::remove(file());
        if (c.file)
            WriteBytes(file(), c.file);
        reports.clear();
        const UpdateServerChoice chosen = choose(c.withOption ? std::optional(option) : std::nullopt);
        EXPECT_EQ(chosen.source, c.source);
        EXPECT_EQ(chosen.server.Host, c.host);
        EXPECT_EQ(chosen.server.Password, c.password);
        EXPECT_EQ(reports, c.report ? std::vector<std::string>{c.report} : std::vector<std::string>{});
    }
}

TEST_F(UpdateServerSettingTest, StoringKeepsTheFilePrivateAndTheOtherSettings)
{
    WriteBytes(file(), "[window]\npage=1\n");
    ASSERT_EQ(chmod(file().c_str(), 0644), 0);

    UpdateServerSetting::Store(FtpServer::Parse("ftp://u:se%2Ccret@h:2121/x/"));
    EXPECT_EQ(mode(), 0600);
    EXPECT_EQ(choose().server.Port, 2121);
    EXPECT_EQ(choose().server.Password, "se,cret");
    EXPECT_EQ(UserSettings::Open()->value(settings::kWindowPage).toInt(), 1);

    UpdateServerSetting::StoreBuiltIn();
    EXPECT_EQ(choose().source, UpdateServerChoice::Source::BuiltIn);
    EXPECT_EQ(mode(), 0600);
    EXPECT_EQ(UserSettings::Open()->value(settings::kWindowPage).toInt(), 1);
    EXPECT_TRUE(reports.empty());

    // A file that cannot be written is reported, not passed over. Here the
    // file is its owner's and readable by others, in a folder that refuses
    // the save's temporary file: the save fails, but has made the file
    // private first, since the temporary file takes over the file's mode and
    // the password must never be readable by others.
    const std::filesystem::path folder = std::filesystem::path(file()).parent_path();
    for (const std::filesystem::path& path : {folder.parent_path().parent_path(), folder.parent_path()})
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    if (geteuid() == 0) {
        ASSERT_EQ(chown(folder.c_str(), 65534, 65534), 0);
        ASSERT_EQ(chown(file().c_str(), 65534, 65534), 0);
    }
    ASSERT_EQ(chmod(file().c_str(), 0644), 0);
    ASSERT_EQ(chmod(folder.c_str(), 0555), 0);
    const std::string kept = ReadBytes(file());
    const int code = ::quorvane::test::RunUnprivileged([] {
        try {
            UpdateServerSetting::Store(FtpServer::Parse("ftp://u:p@h/x/"));
        } catch (const SettingsError& e) {
            return std::string(e.what()).rfind("Cannot save the settings to \"", 0) == 0 ? 0 : 1;
        }
        return 2;
    });
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    EXPECT_EQ(code, 0);
    EXPECT_EQ(mode(), 0600);
    EXPECT_EQ(ReadBytes(file()), kept);
}

TEST_F(UpdateServerSettingTest, TheFoldersMadeForTheFileArePrivateUnderAnyUmask)
{
    const auto folderMode = [](const std::string& path) {
        struct stat info {};
        return stat(path.c_str(), &info) == 0 ? static_cast<int>(info.st_mode & 0777) : -1;
    };
    const std::string folder = std::filesystem::path(file()).parent_path().string();
    const mode_t saved = umask(0);
    UpdateServerSetting::Store(FtpServer::Parse("ftp://u:secret@h/x/"));
    umask(saved);
    EXPECT_EQ(folderMode(config()), 0700);
    EXPECT_EQ(folderMode(folder), 0700);
    EXPECT_EQ(mode(), 0600);

    // A folder the user made is left as it is.
    ASSERT_EQ(chmod(folder.c_str(), 0751), 0);
    UpdateServerSetting::Store(FtpServer::Parse("ftp://u:other@h/x/"));
    EXPECT_EQ(folderMode(folder), 0751);
}

} // namespace
} // namespace quorvane::app
