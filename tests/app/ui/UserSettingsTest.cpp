// What the Main Window keeps in the user's settings file: its layout between
// runs, and the update server set in "Update Server...", which the next
// update check uses.
#include "QtPrinters.h"
#include "UiFixture.h"
#include "app/settings/SettingsKeys.h"
#include "app/settings/UpdateServerSetting.h"
#include "app/settings/UserSettings.h"
#include "app/ui/CustomListPage.h"
#include "app/ui/DownloadWindow.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SortedListView.h"
#include "app/ui/UpdateBehaviour.h"
#include "app/ui/UpdateServerDialog.h"
#include "tests/app/update/UpdateServerFixture.h"

#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTest>

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace quorvane::app {
namespace {

using test::UiFixture;

/// What the user can change of the window's layout.
struct Layout {
    QRect geometry;
    std::vector<int> listWidths;
    std::vector<int> editorWidths;
    int page;
};

/// The widths of all columns but the last, which takes what is left.
std::vector<int> widths(const SortedListView& view)
{
    std::vector<int> out;
    for (int column = 0; column + 1 < view.model()->columnCount(); ++column)
        out.push_back(view.columnWidth(column));
    return out;
}

Layout layoutOf(const MainWindow& window)
{
    return {window.geometry(), widths(*window.List), widths(*window.TabSheet2->addView),
            window.PageControl1->currentIndex()};
}

const std::vector<int> kDesignWidths{100, 50, 100, 90, 50, 80};

class UserSettingsTest : public UiFixture {
protected:
    /// A window started as the program starts it, shown. Without a Main List
    /// the download question is declined.
    std::unique_ptr<MainWindow> start(WindowLayout::Start layout = WindowLayout::Start::Saved,
                                      DownloadBehaviourFactory behaviour = {})
    {
        if (!QFile::exists(QStringLiteral("gcmList.xml")))
            asker.setNextAnswer(MrNo);
        auto window = std::make_unique<MainWindow>(QString(), std::move(behaviour), UpdateServerChoice{}, layout);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    QString settingsFile() const { return configFolder() + QStringLiteral("/quorvane/quorvane.conf"); }
};

TEST_F(UserSettingsTest, TheWindowReopensAsItWasLeftAndResetLayoutRestoresTheDesign)
{
    const Layout design = layoutOf(*start());

    auto window = start();
    // Wider and further left, still on the 800 x 600 offscreen screen.
    window->setGeometry(QRect(design.geometry.topLeft() - QPoint(40, 0), design.geometry.size() + QSize(90, 0)));
    window->List->setColumnWidth(0, 230);
    window->List->setColumnWidth(5, 160);
    window->TabSheet2->addView->setColumnWidth(3, 120);
    window->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    const Layout left = layoutOf(*window);
    ASSERT_NE(left.geometry, design.geometry);
    // The layout's save makes a file that others can read private.
    const QByteArray file = QFile::encodeName(settingsFile());
    if (!QFile::exists(settingsFile()))
        writeFile("config/quorvane/quorvane.conf", "");
    ASSERT_EQ(::chmod(file.constData(), 0644), 0);
    window->close();
    window.reset();
    struct stat info {};
    ASSERT_EQ(::stat(file.constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    window = start();
    const Layout reopened = layoutOf(*window);
    EXPECT_EQ(reopened.geometry, left.geometry);
    EXPECT_EQ(reopened.listWidths, left.listWidths);
    EXPECT_EQ(reopened.editorWidths, left.editorWidths);
    EXPECT_EQ(reopened.page, 1);
    window.reset();

    // --reset-layout: the design sizes, centred, and the first page.
    window = start(WindowLayout::Start::Design);
    const Layout reset = layoutOf(*window);
    EXPECT_EQ(reset.geometry, design.geometry);
    EXPECT_EQ(reset.listWidths, kDesignWidths);
    EXPECT_EQ(reset.editorWidths, kDesignWidths);
    EXPECT_EQ(reset.page, 0);
    window.reset();

    // What fits no screen, or not the view, is passed over.
    {
        const auto settings = UserSettings::Open();
        settings->setValue(settings::kWindowGeometry, QRect(QPoint(20000, 20000), design.geometry.size()));
        settings->setValue(settings::kWindowPage, 7);
        settings->setValue(settings::ColumnWidthsKey(QStringLiteral("List")), QStringList{"200", "60"});
        settings->setValue(settings::ColumnWidthsKey(QStringLiteral("addView")),
                           QStringList{"200", "60", "-1", "90", "50", "80", "100"});
        UserSettings::Save(*settings);
    }
    window = start();
    const Layout damaged = layoutOf(*window);
    EXPECT_EQ(damaged.geometry, design.geometry);
    EXPECT_EQ(damaged.listWidths, kDesignWidths);
    EXPECT_EQ(damaged.editorWidths, kDesignWidths);
    EXPECT_EQ(damaged.page, 0);
}

TEST_F(UserSettingsTest, ColumnsFitTheirContentsUnlessTheUserResizedThem)
{
    const QString name = QStringLiteral("Brisk Brambleway Chronicles: The Long Lantern Road");
    const QString id = QStringLiteral("GBRW01WIDE");
    writeFile("gcmList.xml", test::ListFile("3", test::GcmRecord(name.toStdString(), "1", id.toStdString())));
    auto window = start();
    QApplication::processEvents();
    const QFontMetrics metrics(window->List->font());
    EXPECT_GT(window->List->columnWidth(0), metrics.horizontalAdvance(name) + 16);
    EXPECT_GT(window->List->columnWidth(1), metrics.horizontalAdvance(id));
    // The last column takes what is left of the view.
    QHeaderView* header = window->List->horizontalHeader();
    EXPECT_TRUE(header->stretchLastSection());

    // A column the user narrows stays so through the next fill and the next
    // start; the others keep fitting.
    header->resizeSection(0, 120);
    window->ShowALLGCMs1Click();
    EXPECT_EQ(window->List->columnWidth(0), 120);
    window->close();
    window = start();
    EXPECT_EQ(window->List->columnWidth(0), 120);
    EXPECT_GT(window->List->columnWidth(1), metrics.horizontalAdvance(id));

    // A double-click on the divider right of "Name" fits it again.
    header = window->List->horizontalHeader();
    const QPoint divider(header->sectionViewportPosition(0) + header->sectionSize(0) - 1, header->height() / 2);
    QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, divider);
    EXPECT_GT(window->List->columnWidth(0), metrics.horizontalAdvance(name) + 16);
}

class UpdateServerMenu : public UserSettingsTest {
protected:
    /// The next modal run is the Update Server dialog, given to `run`.
    void inNextDialog(std::function<void(UpdateServerDialog&)> run)
    {
        asker.setNextModalRun([run](QDialog& dialog) { run(dynamic_cast<UpdateServerDialog&>(dialog)); });
    }
};

TEST_F(UpdateServerMenu, SetFromTheMenuItIsSavedPrivatelyAndUsedByTheNextCheck)
{
    test::UpdateServer server(test::GeneratedListFile("9", 2));
    const std::string port = std::to_string(server.Settings().Port);
    // The program's own behaviour: the server the Main Window has in use.
    auto window = start(WindowLayout::Start::Saved, UpdateBehaviour::factory());

    QString inUse, url, submitUrl;
    bool masked = false;
    int openAfterRefusal = -1;
    inNextDialog([&](UpdateServerDialog& dialog) {
        inUse = dialog.lblInUse->text();
        url = dialog.editUrl->text();
        submitUrl = dialog.editSubmitUrl->text();
        masked = dialog.editPassword->echoMode() == QLineEdit::Password &&
                 dialog.editSubmitPassword->echoMode() == QLineEdit::Password &&
                 dialog.editKeepersPassword->echoMode() == QLineEdit::Password;
        // A malformed URL, in either field, is refused as on the command
        // line, without the password, and nothing is kept.
        dialog.editUrl->setText(QStringLiteral("ftp://lists@127.0.0.1:99999/pub/lists/Other/"));
        dialog.editPassword->setText(QStringLiteral("pa:ss@word"));
        dialog.btnSave->click();
        dialog.editUrl->setText(QString::fromStdString("ftp://lists@127.0.0.1:" + port + "/pub/lists/Other"));
        dialog.editSubmitUrl->setText(QStringLiteral("ftp://reports@127.0.0.1:2121"));
        dialog.editSubmitPassword->setText(QStringLiteral("se,cret"));
        dialog.btnSave->click();
        openAfterRefusal = dialog.result();
        dialog.editSubmitUrl->setText(QStringLiteral("ftp://reports@127.0.0.1:2121/incoming"));
        dialog.editKeepersUrl->setText(QStringLiteral("ftp://keeper@127.0.0.1:2122/incoming/"));
        dialog.editKeepersPassword->setText(QStringLiteral("k:ee p"));
        dialog.btnSave->click();
    });
    window->UpdateServer1->trigger();

    EXPECT_EQ(inUse, "ftp://quorvane:***@lists.quorvane.example:21/pub/lists/Other/ (built in)");
    EXPECT_EQ(url, "ftp://quorvane@lists.quorvane.example:21/pub/lists/Other/");
    EXPECT_TRUE(masked);
    EXPECT_TRUE(submitUrl.isEmpty());
    EXPECT_EQ(openAfterRefusal, 0);
    ASSERT_EQ(asker.errors.size(), 2u);
    EXPECT_EQ(asker.errors[0], "Malformed update server URL \"ftp://lists:***@127.0.0.1:99999/pub/lists/Other/\": "
                               "the port must be a number from 1 to 65535.");
    EXPECT_TRUE(asker.errors[1].startsWith("Malformed report server URL \"ftp://reports:***@127.0.0.1:2121\""))
        << asker.errors[1].toStdString();
    const std::optional<FtpServer> reports = UpdateServerSetting::StoredSubmitServer();
    ASSERT_TRUE(reports.has_value());
    EXPECT_EQ(reports->Port, 2121);
    EXPECT_EQ(reports->Password, "se,cret");
    EXPECT_EQ(reports->Directory, "incoming/");
    const std::optional<FtpServer> keepers = UpdateServerSetting::StoredKeepersServer();
    ASSERT_TRUE(keepers.has_value());
    EXPECT_EQ(keepers->Port, 2122);
    EXPECT_EQ(keepers->Password, "k:ee p");
    EXPECT_EQ(window->UpdateServer().source, UpdateServerChoice::Source::SettingsFile);
    EXPECT_EQ(window->UpdateServer().server.Password, "pa:ss@word");
    EXPECT_EQ(window->UpdateServer().server.Directory, "pub/lists/Other/");
    struct stat info {};
    ASSERT_EQ(stat(settingsFile().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);

    // The next start reads the same server.
    const UpdateServerChoice next =
        UpdateServerSetting::Choose(std::nullopt, [](const std::exception& e) { ADD_FAILURE() << e.what(); });
    EXPECT_EQ(next.source, UpdateServerChoice::Source::SettingsFile);
    EXPECT_EQ(next.server.Port, server.Settings().Port);
    EXPECT_EQ(next.server.Password, "pa:ss@word");

    // The check goes to that server.
    QStringList listing;
    asker.setNextAnswer(MrYes);
    asker.setNextModalRun([&](QDialog& dialog) { listing = dynamic_cast<DownloadWindow&>(dialog).ListLines(); });
    window->CheckforListUpdates1Click();
    ASSERT_EQ(listing.size(), 2) << listing.join('\n').toStdString();
    EXPECT_TRUE(listing[0].endsWith(" gcmList.xml"));

    // Back to the built-in server, for this run and the next; the reports'
    // server stays.
    QString submitPassword, keepersUrl, keepersPassword;
    inNextDialog([&](UpdateServerDialog& dialog) {
        inUse = dialog.lblInUse->text();
        submitUrl = dialog.editSubmitUrl->text();
        submitPassword = dialog.editSubmitPassword->text();
        keepersUrl = dialog.editKeepersUrl->text();
        keepersPassword = dialog.editKeepersPassword->text();
        dialog.btnBuiltIn->click();
    });
    window->UpdateServer1->trigger();
    EXPECT_EQ(inUse, QString::fromStdString("ftp://lists:***@127.0.0.1:" + port +
                                            "/pub/lists/Other/ (from the settings file)"));
    EXPECT_EQ(submitUrl, "ftp://reports@127.0.0.1:2121/incoming/");
    EXPECT_EQ(submitPassword, "se,cret");
    EXPECT_EQ(keepersUrl, "ftp://keeper@127.0.0.1:2122/incoming/");
    EXPECT_EQ(keepersPassword, "k:ee p");
    EXPECT_EQ(UpdateServerSetting::StoredKeepersServer().value_or(FtpServer{}).Port, 2122);
    EXPECT_EQ(window->UpdateServer().source, UpdateServerChoice::Source::BuiltIn);
    EXPECT_EQ(window->UpdateServer().server.Host, "lists.quorvane.example");
    EXPECT_EQ(UpdateServerSetting::StoredSubmitServer().value_or(FtpServer{}).Port, 2121);
    EXPECT_EQ(UpdateServerSetting::Choose(std::nullopt, [](const std::exception&) {}).source,
              UpdateServerChoice::Source::BuiltIn);
    ASSERT_EQ(stat(settingsFile().toLocal8Bit().constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0600u);
}

} // namespace
} // namespace quorvane::app
