// The keepers' window as a keeper meets it: reports fetched from a real FTP
// server on loopback, reviewed, accepted row by row, merged after a preview,
// published, and a player's update against the same server; and a cancel
// during the fetch and during the publish.
#include "QtPrinters.h"
#include "UiFixture.h"
#include "app/settings/UpdateServerSetting.h"
#include "app/ui/ChangesWindow.h"
#include "app/ui/ErrorBox.h"
#include "app/ui/KeepersWindow.h"
#include "app/ui/MainWindow.h"
#include "app/ui/NetworkJobWindow.h"
#include "app/ui/ReportTableModel.h"
#include "app/ui/UpdateBehaviour.h"
#include "tests/support/FtpServerProcess.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace quorvane::app {
namespace {

using ::quorvane::test::FtpServerProcess;
using ::quorvane::test::TempDir;

constexpr const char* kListFolder = "pub/lists/Other/";

/// A record with the fields a review compares.
std::vector<std::string> Game(const std::string& name, const std::string& id, const std::string& good,
                              const std::string& notes = "fine", const std::string& nick = "tester")
{
    return {"<GAMENAME>" + name + "</GAMENAME>",
            "<GAMEID>" + id + "</GAMEID>",
            "<NOTES>" + notes + "</NOTES>",
            "<SSIZE>?</SSIZE>",
            "<GOOD>" + good + "</GOOD>",
            "<NICK>" + nick + "</NICK>",
            "<INST>none</INST>"};
}

/// The players' and keepers' server: the list in kListFolder for the account
/// "lists" (which publishes), the write-only incoming/ folder, and the
/// keepers' account "keeper" that fetches from it.
class KeepersServer {
public:
    explicit KeepersServer(const std::string& list, int storeRate = 0, int retrRate = 0)
    {
        root_.Write(std::string(kListFolder) + "gcmList.xml", list);
        ::quorvane::test::PyftpdlibOptions options;
        options.Root = root_.Path().string();
        options.User = "lists";
        options.Password = "pw";
        options.WriteOnly = "incoming";
        options.Keeper = "keeper:k33p";
        options.StoreRate = storeRate;
        options.RetrRate = retrRate;
        process_ = std::make_unique<FtpServerProcess>(FtpServerProcess::StartPyftpdlib(options));
    }

    /// The keepers' account on incoming/, as the Update Server dialog stores it.
    FtpServer Keepers() const
    {
        return FtpServer::Parse("ftp://keeper:k33p@127.0.0.1:" + std::to_string(process_->Port()) + "/incoming/",
                                FtpServer::Role::Report);
    }
    /// The players' server, which the keepers also publish to.
    FtpServer Players() const
    {
        FtpServer server =
            FtpServer::Parse("ftp://lists:pw@127.0.0.1:" + std::to_string(process_->Port()) + "/" + kListFolder);
        server.ReadTimeoutMs = 10000;
        return server;
    }
    TempDir& Root() { return root_; }

private:
    TempDir root_{"quorvane-keepers-server"};
    std::unique_ptr<FtpServerProcess> process_;
};

class KeepersWindowTest : public test::UiFixture {
protected:
    /// The rows of the table as shown: "accepted|kind|name|ID|list flag|flag|notes|nick|report".
    static QStringList Rows(KeepersWindow& w)
    {
        QStringList rows;
        const QAbstractItemModel& model = *w.Reports->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            QStringList cells{model.index(row, 0).data(Qt::CheckStateRole).toInt() == Qt::Checked ? "x" : "-"};
            for (int column = 1; column < ReportTableModel::ColumnCount; ++column) {
                if (column != ReportTableModel::InstructionsColumn)
                    cells << model.index(row, column).data().toString();
            }
            rows << cells.join('|');
        }
        return rows;
    }

    /// Ticks or unticks the row of `name` from `report` as a click would.
    static void Tick(KeepersWindow& w, const QString& name, const QString& report, bool on)
    {
        const QAbstractItemModel& model = *w.Reports->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, ReportTableModel::NameColumn).data().toString() == name &&
                model.index(row, ReportTableModel::ReportColumn).data().toString() == report) {
                w.Reports->model()->setData(model.index(row, 0), on ? Qt::Checked : Qt::Unchecked, Qt::CheckStateRole);
                return;
            }
        }
        ADD_FAILURE() << "no row " << name.toStdString() << " of " << report.toStdString();
    }

    static void AcceptAllOf(KeepersWindow& w, const QString& kind)
    {
        w.Filter->setCurrentIndex(w.Filter->findText(kind));
        w.btnAcceptKind->click();
        w.Filter->setCurrentIndex(0);
    }
};

TEST_F(KeepersWindowTest, FetchedReportsAreAcceptedMergedAfterAPreviewPublishedAndReachAPlayer)
{
    const std::string list = test::ListFile(
        "7", {Game("Alpha", "A1", "2"), Game("Beta", "B2", "1"), Game("Gamma", "C3", "1"), Game("Delta", "D4", "1")});
    KeepersServer server(list);
    const std::string first = "custGCMList-20261201T000000Z-00000001.xml";
    const std::string second = "custGCMList-20261201T000001Z-00000002.xml";
    server.Root().Write("incoming/" + first,
                        test::ListFile("0", {Game("Alpha", "A1", "1", "boots now", "ann"), Game("Beta", "B2", "1"),
                                             Game("Epsilon", "E5", "1"), Game("Gamma", "C3", "1", "needs a patch"),
                                             Game("Zeta", "Z6", "3")}));
    server.Root().Write("incoming/" + second, test::ListFile("0", {Game("Alpha", "A1", "2", "black screen", "bob")}));
    server.Root().Write("incoming/custGCMList-broken.xml", "<IMAGE>");

    writeFile("gcmList.xml", list);
    UpdateServerSetting::StoreKeepersServer(server.Keepers());
    MainWindow window({}, {}, {server.Players(), UpdateServerChoice::Source::CommandLine});
    Q_EMIT window.Database1->aboutToShow();
    ASSERT_TRUE(window.ReviewReports1->isEnabled());

    QString fetched, summary, acceptedPanel;
    QStringList afterFetch, disagreeing, resolved, unreadable;
    bool unclearCheckable = true;
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& w = dynamic_cast<KeepersWindow&>(dialog);
        EXPECT_EQ(w.Model().rowCount(), 0);
        w.chkMoveAside->setChecked(true);
        asker.setNextModalRun([&](QDialog& job) { fetched = dynamic_cast<NetworkJobWindow&>(job).StatusText(); });
        w.btnFetch->click();
        afterFetch = Rows(w);
        summary = w.StatusText();
        for (int i = 0; i < w.Unreadable->count(); ++i)
            unreadable << w.Unreadable->item(i)->text();
        const QAbstractItemModel& model = *w.Reports->model();
        for (int row = 0; row < model.rowCount(); ++row) {
            if (model.index(row, ReportTableModel::NameColumn).data().toString() == "Zeta")
                unclearCheckable = model.flags(model.index(row, 0)).testFlag(Qt::ItemIsEnabled);
        }

        // Both of Alpha's reports accepted by kind disagree on its flag: its
        // rows are marked. Accepting the first one on its own drops the other.
        AcceptAllOf(w, "contradicts");
        AcceptAllOf(w, "adds notes");
        AcceptAllOf(w, "new");
        Tick(w, "Beta", QString::fromStdString(first), true);
        disagreeing = Rows(w);
        Tick(w, "Alpha", QString::fromStdString(first), false);
        Tick(w, "Alpha", QString::fromStdString(first), true);
        resolved = Rows(w);
        acceptedPanel = w.findChild<QLabel*>("StatusBar1Panel1")->text();

        // Merge: the version proposed is the list's plus one; the preview
        // shows what the merge changes before anything is written.
        asker.setNextModalRun([](QDialog& version) {
            EXPECT_EQ(version.findChild<QLineEdit*>("editVersion")->text(), "8");
            version.accept();
        });
        asker.setNextModalRun([&](QDialog& preview) {
            auto& changes = dynamic_cast<ChangesWindow&>(preview);
            EXPECT_EQ(changes.StatusText(),
                      "Changes [3] New [1] Removed [0] Now boot [1] No longer boot [0] Changed [1]");
            EXPECT_FALSE(changes.btnGoBack->isVisible());
            EXPECT_EQ(readFile("gcmList.xml"), list);
            changes.btnWrite->click();
        });
        asker.setNextModalRun([&](QDialog& last) {
            auto& changes = dynamic_cast<ChangesWindow&>(last);
            EXPECT_EQ(changes.StatusText(),
                      "Changes [3] New [1] Removed [0] Now boot [1] No longer boot [0] Changed [1]");
            EXPECT_TRUE(changes.btnGoBack->isVisible());
        });
        w.btnMerge->click();
        EXPECT_EQ(window.StatusText(), "List Version [8] GCM's [5] [Good: 5] [Bad: 0]");
        EXPECT_EQ(readFile("gcmList.previous.xml"), list);

        asker.setNextAnswer(MrYes); // publish?
        QString published;
        asker.setNextModalRun([&](QDialog& job) { published = dynamic_cast<NetworkJobWindow&>(job).StatusText(); });
        w.btnPublish->click();
        EXPECT_EQ(published, "Published list version 8 (5 records).");
    });
    window.ReviewReports1->trigger();
    EXPECT_TRUE(asker.questions.size() == 1 &&
                asker.questions[0].text.startsWith("Publish list version 8 (5 records) to ftp://lists:"))
        << (asker.questions.empty() ? std::string() : asker.questions[0].text.toStdString());

    EXPECT_EQ(fetched, "Fetched 3 reports (" +
                           QString::number(server.Root().Read("incoming/processed/" + first).size() +
                                           server.Root().Read("incoming/processed/" + second).size() + 7) +
                           " bytes) into reports/.");
    EXPECT_EQ(::quorvane::test::NamesIn(server.Root().Path() / "incoming/processed"),
              (std::vector<std::string>{first, second, "custGCMList-broken.xml"}));
    EXPECT_EQ(summary, "Reports [3] Records [6] New [1] Confirm [1] Contradict [1] Adds notes [2] Unclear [1] "
                       "Unreadable [1]");
    EXPECT_EQ(unreadable.size(), 1);
    EXPECT_TRUE(unreadable.value(0).startsWith("custGCMList-broken.xml: ")) << unreadable.value(0).toStdString();
    const QString f = QString::fromStdString(first), s = QString::fromStdString(second);
    // Grouped by game in the list's order, new games after.
    EXPECT_EQ(
        afterFetch,
        (QStringList{"-|contradicts|Alpha|A1|2|1|boots now|ann|" + f, "-|adds notes|Alpha|A1|2|2|black screen|bob|" + s,
                     "-|confirms|Beta|B2|1|1|fine|tester|" + f, "-|adds notes|Gamma|C3|1|1|needs a patch|tester|" + f,
                     "-|new|Epsilon|E5||1|fine|tester|" + f, "-|unclear|Zeta|Z6||3|fine|tester|" + f}));
    EXPECT_FALSE(unclearCheckable);
    EXPECT_EQ(disagreeing.value(0), "x|contradicts (disagree)|Alpha|A1|2|1|boots now|ann|" + f);
    EXPECT_EQ(disagreeing.value(1), "x|adds notes (disagree)|Alpha|A1|2|2|black screen|bob|" + s);
    EXPECT_EQ(resolved.value(0), "x|contradicts|Alpha|A1|2|1|boots now|ann|" + f);
    EXPECT_EQ(resolved.value(1), "-|adds notes|Alpha|A1|2|2|black screen|bob|" + s);
    EXPECT_EQ(acceptedPanel, "Accepted [4]");
    EXPECT_EQ(server.Root().Read(std::string(kListFolder) + "gcmList.xml"), readFile("gcmList.xml"));
    EXPECT_EQ(::quorvane::test::NamesIn(server.Root().Path() / kListFolder), std::vector<std::string>{"gcmList.xml"});

    // A player with the old list updates from the same server and sees the change.
    QDir().mkdir("player");
    writeFile("player/gcmList.xml", list);
    MainWindow player(path("player"), UpdateBehaviour::factory(server.Players()));
    asker.setNextAnswer(MrYes);
    asker.setNextModalRun([](QDialog& dialog) {
        auto& w = dynamic_cast<DownloadWindow&>(dialog);
        ErrorBox::guard([&] { w.ListDblClick(); });
        EXPECT_EQ(w.ChangesText(), "Changes [3] New [1] Removed [0] Now boot [1] No longer boot [0] Changed [1]");
    });
    player.CheckforListUpdates1Click();
    EXPECT_EQ(player.StatusText(), "List Version [8] GCM's [5] [Good: 5] [Bad: 0]");
    EXPECT_TRUE(asker.errors.empty());
}

TEST_F(KeepersWindowTest, CancelDuringTheFetchOrThePublishLeavesNothingHalfWritten)
{
    const std::string list = ::quorvane::test::GeneratedListFile("7", 3);
    // Slow both ways: a report leaves at 64 KiB/s, a list arrives at 64 KiB/s.
    KeepersServer server(list, 64 * 1024, 64 * 1024);
    const std::string report = ::quorvane::test::GeneratedListFile("0", 4000);
    ASSERT_LT(report.size(), std::size_t{1024 * 1024});
    server.Root().Write("incoming/custGCMList-20261201T000000Z-00000001.xml", report);
    writeFile("gcmList.xml", ::quorvane::test::GeneratedListFile("8", 4000));
    UpdateServerSetting::StoreKeepersServer(server.Keepers());
    MainWindow window({}, {}, {server.Players(), UpdateServerChoice::Source::CommandLine});

    // Cancel is clicked once the job has begun to move bytes: a part fetched,
    // or the upload's temporary name on the server.
    const std::function<bool()> fetching = [this] {
        return !::quorvane::test::NamesIn(path("reports").toStdString()).empty();
    };
    const std::function<bool()> uploading = [&server] {
        return ::quorvane::test::NamesIn(server.Root().Path() / kListFolder).size() > 1;
    };
    const std::function<bool()>* started = &fetching;
    QTimer cancel(&window);
    QObject::connect(&cancel, &QTimer::timeout, [&] {
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (auto* job = qobject_cast<NetworkJobWindow*>(top);
                job && !job->Finished() && job->btnCancel->isEnabled() && (*started)())
                job->btnCancel->click();
        }
    });
    cancel.start(20);

    QString fetchStatus, publishStatus;
    int rows = -1;
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& w = dynamic_cast<KeepersWindow&>(dialog);
        asker.setNextModalRun([&](QDialog& job) { fetchStatus = dynamic_cast<NetworkJobWindow&>(job).StatusText(); });
        w.btnFetch->click();
        rows = w.Model().rowCount();
        started = &uploading;
        asker.setNextAnswer(MrYes);
        asker.setNextModalRun([&](QDialog& job) { publishStatus = dynamic_cast<NetworkJobWindow&>(job).StatusText(); });
        w.btnPublish->click();
    });
    window.ReviewReports1Click();
    cancel.stop();

    EXPECT_EQ(fetchStatus, "Fetching was cancelled.");
    EXPECT_EQ(::quorvane::test::NamesIn(path("reports").toStdString()), std::vector<std::string>{});
    EXPECT_EQ(rows, 0);
    EXPECT_EQ(::quorvane::test::NamesIn(server.Root().Path() / "incoming"),
              std::vector<std::string>{"custGCMList-20261201T000000Z-00000001.xml"});
    EXPECT_EQ(publishStatus, "Publishing was cancelled.");
    EXPECT_EQ(::quorvane::test::NamesIn(server.Root().Path() / kListFolder), std::vector<std::string>{"gcmList.xml"});
    EXPECT_EQ(server.Root().Read(std::string(kListFolder) + "gcmList.xml"), list);

    // The window opens at the size it was left at.
    {
        KeepersWindow first(window);
        first.resize(640, 300);
        first.done(QDialog::Accepted);
    }
    KeepersWindow again(window);
    EXPECT_EQ(again.size(), QSize(640, 300));
    EXPECT_TRUE(asker.errors.empty());
}

} // namespace
} // namespace quorvane::app
