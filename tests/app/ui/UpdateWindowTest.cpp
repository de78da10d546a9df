// The list update as a user meets it: the Main Window, the confirmation and
// the Download Window, against a real FTP server on loopback (a scripted
// peer for a slow one), questions answered by the scripted asker.
#include "QtPrinters.h"
#include "UiFixture.h"
#include "app/settings/TrustStore.h"
#include "app/settings/UpdateServerSetting.h"
#include "app/ui/BootFlagBox.h"
#include "app/ui/CertificateDialog.h"
#include "app/ui/ChangesWindow.h"
#include "app/ui/CustomListPage.h"
#include "app/ui/DownloadWindow.h"
#include "app/ui/ErrorBox.h"
#include "app/ui/Images.h"
#include "app/ui/MainWindow.h"
#include "app/ui/SendPreviewDialog.h"
#include "app/ui/SendWindow.h"
#include "app/ui/SortedListView.h"
#include "app/ui/UpdateBehaviour.h"
#include "app/ui/UpdateServerDialog.h"
#include "tests/app/update/UpdateServerFixture.h"
#include "tests/support/FullBacklogListener.h"
#include "tests/support/ScriptedPeer.h"
#include "tests/support/UpdateScript.h"
#include "xml/PlatformVendor.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <regex>
#include <thread>
#include <utility>
#include <vector>

namespace quorvane::app {
namespace {

using test::GcmRecord;
using test::GeneratedListFile;
using test::ListFile;
using test::UpdateServer;

const QString kMissingQuestion = QStringLiteral("Can't find the GCM data file, do you want to download it?");
const QString kUpdateQuestion =
    QStringLiteral("Are you sure you want to check for updates? This could take a couple of minutes depending on "
                   "your internet connection.");
const QString kUpToDate = QStringLiteral("Your version is already up to date. Closing download window.");

/// A port on 127.0.0.1 where nothing listens (just freed by the system).
int RefusingPort()
{
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    close(fd);
    return ntohs(address.sin_port);
}

class UpdateWindow : public test::UiFixture {
protected:
    /// The Main Windows created after this run the update flow against `settings`.
    void use(const FtpServer& settings) { downloads = UpdateBehaviour::factory(settings); }

    /// The next modal run double-clicks in the Download Window, as the user
    /// would, after `before`.
    void doubleClickInNextRun(std::function<void(DownloadWindow&)> before = {})
    {
        asker.setNextModalRun([before](QDialog& dialog) {
            auto& window = dynamic_cast<DownloadWindow&>(dialog);
            if (before)
                before(window);
            ErrorBox::guard([&] { window.ListDblClick(); });
        });
    }

    static std::string bytes(const char* name) { return readFile(QString::fromLatin1(name)); }

    DownloadBehaviourFactory downloads;
};

TEST_F(UpdateWindow, MissingListIsDownloadedAndUsedAtOnce)
{
    const std::string remote = GeneratedListFile("5", 4);
    UpdateServer server(remote);
    use(server.Settings());
    asker.setNextAnswer(MrYes); // download the missing list?
    asker.setNextAnswer(MrYes); // check for updates?

    QStringList listing;
    QString mainStatus, systemText, guide, selected, afterInstall, guideAfterInstall, afterSecond, mainAfterInstall;
    std::size_t errorsAfterInstall = 99;
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& w = dynamic_cast<DownloadWindow&>(dialog);
        listing = w.ListLines();
        mainStatus = test::MainWindowOf(w).StatusText();
        systemText = w.StatusText();
        guide = w.GuideText();
        selected = w.SelectedLine();
        ErrorBox::guard([&] { w.ListDblClick(); });
        afterInstall = w.StatusText();
        guideAfterInstall = w.GuideText();
        errorsAfterInstall = asker.errors.size();
        mainAfterInstall = test::MainWindowOf(w).StatusText();
        // Disconnected, and the download is gone: the file-open error.
        ErrorBox::guard([&] { w.ListDblClick(); });
        afterSecond = w.StatusText();
    });
    MainWindow window({}, downloads);

    ASSERT_EQ(asker.questions.size(), 2u);
    EXPECT_EQ(asker.questions[0].text, kMissingQuestion);
    EXPECT_EQ(asker.questions[1].text, kUpdateQuestion);
    ASSERT_EQ(listing.size(), 2);
    EXPECT_TRUE(listing[0].endsWith(" gcmList.xml")) << listing[0].toStdString();
    EXPECT_TRUE(listing[1].endsWith(" readme.txt"));
    EXPECT_EQ(mainStatus, "List Version [] GCM's [0] [Good: 0] [Bad: 0]");
    EXPECT_EQ(systemText, "UNIX Type: L8");
    EXPECT_EQ(guide, "Double-click gcmList.xml, or press Download, to fetch the list.");
    EXPECT_EQ(selected, listing[0]);
    EXPECT_EQ(afterInstall, "Done...");
    EXPECT_EQ(guideAfterInstall, "Done: list version 5 is in use.");
    EXPECT_EQ(errorsAfterInstall, 0u);
    EXPECT_EQ(bytes("gcmList.xml"), remote);
    EXPECT_FALSE(QFile::exists("gcmList.BAK"));
    ASSERT_EQ(asker.errors.size(), 1u);
    EXPECT_EQ(asker.errors[0],
              "Cannot open file \"" + window.ListLogic().FilePath("gcmList.BAK") + "\". No such file or directory.");
    EXPECT_EQ(afterSecond, "Done...");

    // The installed list is on screen at once, without a restart.
    const QString summary = "List Version [5] GCM's [4] [Good: 2] [Bad: 2]";
    EXPECT_EQ(mainAfterInstall, summary);
    EXPECT_EQ(window.StatusText(), summary);
    EXPECT_EQ(window.ListLogic().State().ListVersion, "5");
    EXPECT_EQ(window.List->rows().size(), 4);

    // A second check compares with the installed version.
    asker.setNextAnswer(MrYes);
    asker.setNextAnswer(MrOk);
    doubleClickInNextRun();
    window.CheckforListUpdates1Click();
    EXPECT_EQ(asker.questions.back().text, kUpToDate);
    EXPECT_EQ(asker.errors.size(), 1u);
    EXPECT_EQ(bytes("gcmList.xml"), remote);
    EXPECT_EQ(window.StatusText(), summary);
}

TEST_F(UpdateWindow, TheChangesWindowFiltersByKindAndGoesBackToThePreviousList)
{
    using ::quorvane::test::GcmRecord;
    const std::string local = ListFile("1", GcmRecord("Alpha", "0", "A1") + GcmRecord("Beta", "1", "B2"));
    const std::string remote =
        ListFile("2", GcmRecord("Alpha", "1", "A1") + GcmRecord("Beta", "1", "B2") + GcmRecord("Gamma", "0", "C3"));
    writeFile("gcmList.xml", local);
    UpdateServer server(remote);
    use(server.Settings());
    MainWindow window({}, downloads);
    EXPECT_FALSE(window.WhatChanged1->isEnabled());

    QString done, changesPanel;
    asker.setNextAnswer(MrYes);
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& w = dynamic_cast<DownloadWindow&>(dialog);
        ErrorBox::guard([&] { w.ListDblClick(); });
        done = w.StatusText();
        changesPanel = w.ChangesText();
        // In the window, in full: a label as wide as its text.
        const auto* changes = w.findChild<QLabel*>(QStringLiteral("lblChanges"));
        EXPECT_TRUE(changes->isVisibleTo(&w));
        EXPECT_GE(changes->width(), changes->fontMetrics().horizontalAdvance(changesPanel));
    });
    window.CheckforListUpdates1Click();
    EXPECT_EQ(done, "Done...");
    const QString summary = "Changes [2] New [1] Removed [0] Now boot [1] No longer boot [0] Changed [0]";
    EXPECT_EQ(changesPanel, summary);
    EXPECT_TRUE(window.WhatChanged1->isEnabled());

    QStringList allKinds, nowBoots, afterGoingBack, filteredRows;
    QString status, statusAfter;
    bool removedMark = false, kindFits = false;
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& w = dynamic_cast<ChangesWindow&>(dialog);
        const auto rows = [&w] {
            QStringList out;
            for (int i = 0; i < w.Changes->topLevelItemCount(); ++i) {
                const QTreeWidgetItem* item = w.Changes->topLevelItem(i);
                QStringList cells;
                for (int c = 0; c < item->columnCount(); ++c)
                    cells << item->text(c);
                out << cells.join('|');
            }
            return out;
        };
        allKinds = rows();
        status = w.StatusText();
        w.Filter->setCurrentIndex(w.FilterTexts().indexOf("now boots"));
        nowBoots = rows();
        asker.setNextAnswer(MrYes);
        QTest::mouseClick(w.btnGoBack, Qt::LeftButton);
        w.Filter->setCurrentIndex(0);
        afterGoingBack = rows();
        statusAfter = w.StatusText();
        // Each kind's choice shows the rows of that kind and no others.
        for (int choice = 1; choice < w.Filter->count(); ++choice) {
            w.Filter->setCurrentIndex(choice);
            for (const QString& row : rows())
                filteredRows << w.Filter->currentText() + " shows " + row;
        }
        w.Filter->setCurrentIndex(0);
        // A removed game gets the neutral mark, not the tick of its old
        // status, and the columns are as wide as their texts.
        const QTreeWidgetItem* removed = w.Changes->topLevelItem(0);
        removedMark = removed->icon(0).pixmap(16).toImage() == Images::icon(Images::NotInList).pixmap(16).toImage();
        kindFits = w.Changes->columnWidth(0) >= w.fontMetrics().horizontalAdvance(removed->text(0)) + 16;
    });
    window.WhatChanged1->trigger();
    EXPECT_EQ(allKinds, (QStringList{"new|Gamma|C3||does not boot|", "now boots|Alpha|A1|does not boot|boots|"}));
    EXPECT_EQ(status, summary);
    EXPECT_EQ(nowBoots, (QStringList{"now boots|Alpha|A1|does not boot|boots|"}));
    // Back to the previous list: on disk, and on screen at once.
    EXPECT_EQ(bytes("gcmList.xml"), local);
    EXPECT_EQ(bytes("gcmList.previous.xml"), remote);
    EXPECT_EQ(window.StatusText(), "List Version [1] GCM's [2] [Good: 1] [Bad: 1]");
    EXPECT_EQ(window.List->rows().size(), 2);
    EXPECT_EQ(afterGoingBack,
              (QStringList{"removed|Gamma|C3|does not boot||", "no longer boots|Alpha|A1|boots|does not boot|"}));
    EXPECT_EQ(statusAfter, "Changes [2] New [0] Removed [1] Now boot [0] No longer boot [1] Changed [0]");
    EXPECT_EQ(filteredRows, (QStringList{"removed shows removed|Gamma|C3|does not boot||",
                                         "no longer boots shows no longer boots|Alpha|A1|boots|does not boot|"}));
    EXPECT_TRUE(removedMark);
    EXPECT_TRUE(kindFits);
    EXPECT_TRUE(asker.errors.empty());
}

TEST_F(UpdateWindow, AnFtpesServerShowsTheLockAndTlsVersionWhileConnected)
{
    const std::string remote = GeneratedListFile("5", 4);
    struct Case {
        const char* name;
        test::ServerKind kind;
        ftp::FtpSecurity security;
        bool lockOpen;
        QString tip;
    };
    // An ftp:// server whose certificate does not verify is used for
    // encryption only, under an open lock.
    const Case cases[] = {
        {"ftpes://", test::ServerKind::VsftpdTls, ftp::FtpSecurity::RequireTls, false, "Secured with TLS 1.3."},
        {"ftp:// self-signed", test::ServerKind::VsftpdSelfSigned, ftp::FtpSecurity::Plain, true,
         "Secured with TLS 1.3 (certificate not verified: self-signed certificate)."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QStringLiteral("gcmList.xml"));
        UpdateServer server(remote, {}, c.kind);
        setenv("SSL_CERT_FILE", server.AuthorityFile().c_str(), 1);
        FtpServer settings = server.Settings();
        settings.Security = c.security;
        use(settings);
        asker.setNextAnswer(MrYes); // download the missing list?
        asker.setNextAnswer(MrYes); // check for updates?
        QString whileConnected, tip, afterInstall;
        bool lockShown = false;
        bool lockOpen = !c.lockOpen;
        // The window asks about a certificate that does not verify; under
        // ftp:// it may serve for encryption only.
        if (c.lockOpen)
            asker.setNextModalRun(
                [](QDialog& dialog) { dynamic_cast<CertificateDialog&>(dialog).WithoutVerifyingButton()->click(); });
        asker.setNextModalRun([&](QDialog& dialog) {
            auto& w = dynamic_cast<DownloadWindow&>(dialog);
            whileConnected = w.SecurityText();
            tip = w.findChild<QLabel*>(QStringLiteral("StatusBar1Panel1"))->toolTip();
            lockShown = w.findChild<QLabel*>(QStringLiteral("StatusBar1Panel1Lock"))->isVisibleTo(&w);
            lockOpen = w.SecurityLockOpen();
            ErrorBox::guard([&] { w.ListDblClick(); });
            afterInstall = w.SecurityText();
        });
        MainWindow window({}, downloads);
        unsetenv("SSL_CERT_FILE");

        EXPECT_TRUE(asker.errors.empty()) << asker.errors.front().toStdString();
        EXPECT_EQ(whileConnected, "TLS 1.3");
        EXPECT_EQ(tip, c.tip);
        EXPECT_TRUE(lockShown);
        EXPECT_EQ(lockOpen, c.lockOpen);
        EXPECT_EQ(afterInstall, "");
        EXPECT_EQ(bytes("gcmList.xml"), remote);
    }
}

TEST_F(UpdateWindow, TheCertificateQuestionNamesTheServerAndEachAnswerDoesWhatItSays)
{
    const std::string remote = GeneratedListFile("5", 4);
    enum class Answer { Trust, WithoutVerifying, Cancel };
    const QStringList ftpButtons{"&Trust This Certificate", "Continue &Without Verifying", "&Cancel"};
    const QStringList ftpesButtons{"&Trust This Certificate", "&Cancel"};
    const struct {
        const char* name;
        ftp::FtpSecurity security;
        Answer answer;
        QStringList buttons;
    } cases[] = {
        // Encryption only, for this check: nothing is kept.
        {"ftp:// without verifying", ftp::FtpSecurity::Plain, Answer::WithoutVerifying, ftpButtons},
        {"ftp:// cancel", ftp::FtpSecurity::Plain, Answer::Cancel, ftpButtons},
        {"ftpes:// trust", ftp::FtpSecurity::RequireTls, Answer::Trust, ftpesButtons},
        {"ftpes:// cancel", ftp::FtpSecurity::RequireTls, Answer::Cancel, ftpesButtons},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFile::remove(QStringLiteral("gcmList.xml"));
        UpdateServer server(remote, {}, test::ServerKind::VsftpdSelfSigned);
        FtpServer settings = server.Settings();
        settings.Security = c.security;
        use(settings);
        asker.setNextAnswer(MrYes); // download the missing list?
        asker.setNextAnswer(MrYes); // check for updates?
        QString title, intro, progress;
        QStringList buttons;
        bool cancelIsDefault = false;
        asker.setNextModalRun([&](QDialog& dialog) {
            auto& question = dynamic_cast<CertificateDialog&>(dialog);
            title = question.windowTitle();
            intro = question.findChild<QLabel*>(QStringLiteral("Intro"))->text();
            for (const QPushButton* button : question.findChildren<QPushButton*>())
                buttons << button->text();
            cancelIsDefault = question.CancelButton()->isDefault();
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* download = qobject_cast<DownloadWindow*>(top))
                    progress = download->StatusText();
            }
            switch (c.answer) {
            case Answer::Trust: question.TrustButton()->click(); break;
            case Answer::WithoutVerifying: question.WithoutVerifyingButton()->click(); break;
            case Answer::Cancel: question.CancelButton()->click(); break;
            }
        });
        QString failure;
        bool lockOpen = false;
        asker.setNextModalRun([&](QDialog& dialog) {
            auto& w = dynamic_cast<DownloadWindow&>(dialog);
            failure = w.FailureText();
            lockOpen = w.SecurityLockOpen();
            if (failure.isEmpty())
                ErrorBox::guard([&] { w.ListDblClick(); });
        });
        {
            MainWindow window({}, downloads);
        }

        const QString name = QStringLiteral("127.0.0.1:%1").arg(server.Port());
        EXPECT_EQ(title, "Certificate of " + name);
        EXPECT_EQ(intro, "The certificate of " + name + " is not trusted.");
        EXPECT_EQ(buttons, c.buttons);
        EXPECT_TRUE(cancelIsDefault);
        EXPECT_EQ(progress, "Securing the connection...");
        EXPECT_TRUE(asker.errors.empty()) << asker.errors.front().toStdString();
        EXPECT_EQ(lockOpen, c.answer == Answer::WithoutVerifying);
        EXPECT_EQ(TrustStore::Find("127.0.0.1", server.Port()).pin,
                  c.answer == Answer::Trust ? server.Fingerprint("self") : std::string());
        if (c.answer == Answer::Cancel) {
            EXPECT_TRUE(failure.startsWith("The server's certificate is not trusted (self-signed certificate)."))
                << failure.toStdString();
            EXPECT_FALSE(QFile::exists(QStringLiteral("gcmList.xml")));
        } else {
            EXPECT_TRUE(failure.isEmpty()) << failure.toStdString();
            EXPECT_EQ(bytes("gcmList.xml"), remote);
        }
    }
}

TEST_F(UpdateWindow, ATrustDecisionAppliesAtOnceAndAfterTheServerIsSavedAgain)
{
    const std::string remote = GeneratedListFile("5", 4);
    UpdateServer server(remote, {}, test::ServerKind::VsftpdSelfSigned);
    const std::string fingerprint = server.Fingerprint("self");
    FtpServer settings = server.Settings();
    settings.Security = ftp::FtpSecurity::Plain;
    writeFile("gcmList.xml", GeneratedListFile("4", 1));
    MainWindow window({}, UpdateBehaviour::factory(), {settings, UpdateServerChoice::Source::CommandLine});

    QString shownFingerprint, subject;
    asker.setNextAnswer(MrYes); // check for updates?
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& certificate = dynamic_cast<CertificateDialog&>(dialog);
        shownFingerprint = certificate.findChild<QLabel*>(QStringLiteral("Fingerprint"))->text();
        subject = certificate.findChild<QLabel*>(QStringLiteral("Subject"))->text();
        certificate.TrustButton()->click();
    });
    doubleClickInNextRun();
    window.CheckforListUpdates1Click();
    EXPECT_TRUE(asker.errors.empty()) << asker.errors.front().toStdString();
    EXPECT_EQ(shownFingerprint.toStdString(), fingerprint);
    EXPECT_FALSE(subject.isEmpty());
    EXPECT_EQ(bytes("gcmList.xml"), remote);
    EXPECT_EQ(TrustStore::Find("127.0.0.1", server.Port()).pin, fingerprint);

    // The next check of the same session asks nothing: straight to the listing.
    QStringList listing;
    asker.setNextAnswer(MrYes);
    asker.setNextModalRun([&](QDialog& dialog) { listing = dynamic_cast<DownloadWindow&>(dialog).ListLines(); });
    const std::size_t runsBefore = asker.modalRuns.size();
    window.CheckforListUpdates1Click();
    EXPECT_TRUE(asker.errors.empty()) << asker.errors.front().toStdString();
    ASSERT_EQ(asker.modalRuns.size(), runsBefore + 1);
    EXPECT_EQ(asker.modalRuns.back(), "DownloadWindow");
    EXPECT_FALSE(listing.isEmpty());

    // The same server saved again in "Update Server...": a certificate other
    // than the one trusted (as if the server had changed it) is refused as
    // changed, not asked about.
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& servers = dynamic_cast<UpdateServerDialog&>(dialog);
        servers.editUrl->setText(QString::fromStdString(settings.Url(FtpServer::UrlPassword::Omitted)));
        servers.editPassword->setText(QString::fromStdString(settings.Password));
        servers.btnSave->click();
    });
    window.UpdateServer1->trigger();
    EXPECT_EQ(window.UpdateServer().source, UpdateServerChoice::Source::SettingsFile);
    TrustStore::Pin("127.0.0.1", server.Port(), server.Fingerprint("expired"));
    asker.setNextAnswer(MrYes);
    QString failure;
    asker.setNextModalRun([&](QDialog& dialog) { failure = dynamic_cast<DownloadWindow&>(dialog).FailureText(); });
    const std::size_t runsBeforeChange = asker.modalRuns.size();
    window.CheckforListUpdates1Click();
    EXPECT_TRUE(asker.errors.empty());
    EXPECT_TRUE(failure.startsWith("The server's certificate changed since you trusted it.")) << failure.toStdString();
    ASSERT_EQ(asker.modalRuns.size(), runsBeforeChange + 1);
    EXPECT_EQ(asker.modalRuns.back(), "DownloadWindow");
}

TEST_F(UpdateWindow, AnInstalledListThatFailsToLoadLeavesTheWindowAsItWas)
{
    // Well formed with a version, so it is installed; its second record
    // cannot be read.
    const std::string remote =
        ListFile("9", test::GcmRecord("New", "1") + "<GCM><GAMENAME>bro<b/>ken</GAMENAME><GOOD>1</GOOD></GCM>\r\n");
    UpdateServer server(remote);
    use(server.Settings());
    writeFile("gcmList.xml", ListFile("8", test::GcmRecord("Local", "1")));
    MainWindow window({}, downloads);
    const QString summary = "List Version [8] GCM's [1] [Good: 1] [Bad: 0]";
    ASSERT_EQ(window.StatusText(), summary);

    asker.setNextAnswer(MrYes);
    doubleClickInNextRun();
    window.CheckforListUpdates1Click();

    ASSERT_EQ(asker.errors.size(), 1u);
    EXPECT_FALSE(asker.errors[0].isEmpty());
    EXPECT_EQ(bytes("gcmList.xml"), remote);
    EXPECT_EQ(window.StatusText(), summary);
    EXPECT_EQ(window.ListLogic().State().ListVersion, "8");
    EXPECT_EQ(window.ListLogic().State().GCMCount, 1);
    ASSERT_EQ(window.List->rows().size(), 1);
    EXPECT_EQ(window.List->rows().item(0).caption, "Local");
    // The list kept is still searched.
    window.gcmName->setText("loc");
    window.btnGCMSearchClick();
    EXPECT_EQ(window.List->rows().size(), 1);
    EXPECT_EQ(asker.errors.size(), 1u);
}

TEST_F(UpdateWindow, TheSavedCustomListIsPreviewedThenSentToTheIncomingFolderAndLogged)
{
    UpdateServer server(GeneratedListFile("4", 2));
    writeFile("gcmList.xml", GeneratedListFile("4", 2));
    MainWindow window({}, downloads, {server.Settings(), UpdateServerChoice::Source::CommandLine});

    // Without a Custom List file there is nothing to send.
    asker.setNextAnswer(MrOk);
    window.TabSheet2->btnSendList->click();
    ASSERT_EQ(asker.questions.size(), 1u);
    EXPECT_EQ(asker.questions[0].text, "There is no Custom List to send. Save one first.");

    // Unsaved rows bring the offer to save; the preview shows the saved file,
    // and Cancel sends nothing.
    window.TabSheet2->strGName->setText(QStringLiteral("Amber Tide <Sailors>"));
    window.TabSheet2->strGID->setText(QStringLiteral("QATS01"));
    window.TabSheet2->strGGood->SetFlag(QStringLiteral("1"));
    window.TabSheet2->strGNick->setText(QStringLiteral("reedling"));
    window.TabSheet2->btnAddGCMClick();
    asker.setNextAnswer(MrYes); // save the changes first?
    QString host, size, nick;
    QStringList rows;
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& preview = dynamic_cast<SendPreviewDialog&>(dialog);
        host = preview.lblHost->text();
        size = preview.lblSize->text();
        nick = preview.lblNick->text();
        for (int i = 0; i < preview.viewRecords->topLevelItemCount(); ++i) {
            QStringList cells;
            for (int column = 0; column < preview.viewRecords->columnCount(); ++column)
                cells << preview.viewRecords->topLevelItem(i)->text(column);
            rows << cells.join('|');
        }
        preview.btnCancel->click();
    });
    window.TabSheet2->btnSendList->click();
    ASSERT_EQ(asker.questions.size(), 2u);
    EXPECT_EQ(asker.questions[1].text, "Your Custom List has changes that are not saved, and only the saved list is "
                                       "sent. Save the changes first?");
    EXPECT_FALSE(window.TabSheet2->Editor().HasUnsavedChanges());
    const std::string saved = bytes("custGCMList.xml");
    EXPECT_EQ(host, "To the list's keepers at 127.0.0.1:");
    EXPECT_EQ(rows, QStringList{"Amber Tide <Sailors>|QATS01|Yes|reedling"});
    EXPECT_EQ(size, QStringLiteral("1 records, %1 bytes.").arg(saved.size()));
    EXPECT_TRUE(nick.startsWith("The nick in each record goes along with it")) << nick.toStdString();
    EXPECT_TRUE(server.Incoming().empty());
    EXPECT_FALSE(QFile::exists("submissions.log"));

    // "Send": stored under a fresh name in the update server's incoming/, the
    // window says so, and the log has its line.
    asker.setNextModalRun([](QDialog& dialog) { dynamic_cast<SendPreviewDialog&>(dialog).btnSend->click(); });
    QString status, button;
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& sending = dynamic_cast<SendWindow&>(dialog);
        status = sending.StatusText();
        button = sending.btnCancel->text();
        sending.btnCancel->click();
    });
    window.TabSheet2->btnSendList->click();
    const std::vector<std::string> sent = server.Incoming();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_TRUE(std::regex_match(sent[0], std::regex("custGCMList-\\d{8}T\\d{6}Z-[0-9a-f]{8}\\.xml"))) << sent[0];
    EXPECT_TRUE(server.IncomingFile(sent[0]) == saved);
    const std::string counts = "1 records, " + std::to_string(saved.size()) + " bytes";
    EXPECT_EQ(status.toStdString(), "Sent as " + sent[0] + " (" + counts + ").");
    EXPECT_EQ(button.remove(QLatin1Char('&')), "Close");
    EXPECT_NE(bytes("submissions.log").find("\t127.0.0.1\t" + sent[0] + "\t1\t" + std::to_string(saved.size()) + "\n"),
              std::string::npos)
        << bytes("submissions.log");
    EXPECT_TRUE(asker.errors.empty());
}

TEST_F(UpdateWindow, ThePreviewSaysYesOrNoOnlyForTheFlagsTheEditorWrites)
{
    writeFile("custGCMList.xml", ListFile("000", GcmRecord("Yes", "1") + GcmRecord("No", "2") +
                                                     GcmRecord("Maybe", "maybe") + GcmRecord("Blank", "")));
    xml::InitParser(); // as the program does at start, before any window reads a list
    SendPreviewDialog preview(SubmitFlow::Check("custGCMList.xml"), FtpServer::BuiltIn());
    struct Case {
        QString name;
        QString boots;
        bool image;
    };
    const std::vector<Case> cases{
        {"Yes", "Yes", true}, {"No", "No", true}, {"Maybe", "maybe", false}, {"Blank", "", false}};
    ASSERT_EQ(preview.viewRecords->topLevelItemCount(), static_cast<int>(cases.size()));
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const QTreeWidgetItem* row = preview.viewRecords->topLevelItem(static_cast<int>(i));
        EXPECT_EQ(row->text(0), cases[i].name);
        EXPECT_EQ(row->text(2), cases[i].boots) << cases[i].name.toStdString();
        EXPECT_EQ(!row->icon(0).isNull(), cases[i].image) << cases[i].name.toStdString();
    }
}

TEST_F(UpdateWindow, ASendToAServerWithAnUntrustedCertificateAsksAboutItBeforeTheLogin)
{
    UpdateServer server(GeneratedListFile("4", 2), {}, test::ServerKind::PyftpdlibSelfSigned);
    writeFile("gcmList.xml", GeneratedListFile("4", 2));
    writeFile("custGCMList.xml", GeneratedListFile("4", 2));
    MainWindow window({}, downloads, {server.Settings(), UpdateServerChoice::Source::CommandLine});
    QString shownFingerprint, status;
    asker.setNextModalRun([](QDialog& dialog) { dynamic_cast<SendPreviewDialog&>(dialog).btnSend->click(); });
    asker.setNextModalRun([&](QDialog& dialog) {
        auto& certificate = dynamic_cast<CertificateDialog&>(dialog);
        shownFingerprint = certificate.findChild<QLabel*>(QStringLiteral("Fingerprint"))->text();
        certificate.TrustButton()->click();
    });
    asker.setNextModalRun([&](QDialog& dialog) { status = dynamic_cast<SendWindow&>(dialog).StatusText(); });
    window.TabSheet2->btnSendList->click();

    EXPECT_TRUE(asker.errors.empty());
    EXPECT_EQ(shownFingerprint.toStdString(), server.Fingerprint("self"));
    EXPECT_EQ(TrustStore::Find("127.0.0.1", server.Port()).pin, server.Fingerprint("self"));
    ASSERT_EQ(server.Incoming().size(), 1u);
    EXPECT_TRUE(status.startsWith("Sent as custGCMList-")) << status.toStdString();
}

TEST_F(UpdateWindow, CancelWhileSendingSendsAborThenDeleAndLogsNothing)
{
    const auto silent = [](::quorvane::test::ScriptedPeer& peer) {
        // Neither the final reply nor an answer to ABOR or DELE ever comes.
        ::quorvane::test::ScriptReportUpload(peer)
            .ReadDataUntilClosed()
            .CloseData()
            .Expect("ABOR")
            .ExpectPrefix("DELE custGCMList-")
            .ExpectClosed();
    };
    const std::vector<std::pair<const char*, std::function<void(::quorvane::test::ScriptedPeer&)>>> cases = {
        {"a server that answers", [](auto& peer) { ::quorvane::test::ScriptAbortedSubmission(peer, "250 deleted"); }},
        {"a silent server", silent},
    };
    for (const auto& [name, script] : cases) {
        SCOPED_TRACE(name);
        ::quorvane::test::ScriptedPeer peer;
        script(peer);
        peer.Start();
        writeFile("gcmList.xml", GeneratedListFile("2", 3));
        writeFile("custGCMList.xml", GeneratedListFile("2", 3));
        MainWindow window({}, downloads,
                          {test::ScriptedServerSettings(peer.Port(), 10000), UpdateServerChoice::Source::CommandLine});

        // Cancel is clicked once the server has been asked to store the list.
        std::chrono::steady_clock::time_point clicked{};
        QTimer cancel(&window);
        QObject::connect(&cancel, &QTimer::timeout, [&] {
            const auto received = peer.Received();
            const bool storing = std::any_of(received.begin(), received.end(),
                                             [](const std::string& line) { return line.rfind("STOR ", 0) == 0; });
            for (QWidget* top : QApplication::topLevelWidgets()) {
                if (auto* sending = qobject_cast<SendWindow*>(top);
                    sending && storing && !sending->Finished() && sending->btnCancel->isEnabled()) {
                    clicked = std::chrono::steady_clock::now();
                    sending->btnCancel->click();
                }
            }
        });
        cancel.start(20);
        asker.setNextModalRun([](QDialog& dialog) { dynamic_cast<SendPreviewDialog&>(dialog).btnSend->click(); });
        QString status;
        std::chrono::steady_clock::time_point ended{};
        asker.setNextModalRun([&](QDialog& dialog) {
            status = dynamic_cast<SendWindow&>(dialog).StatusText();
            ended = std::chrono::steady_clock::now();
        });
        window.TabSheet2->btnSendList->click();
        cancel.stop();

        EXPECT_TRUE(peer.Finish()) << peer.Failure();
        EXPECT_EQ(status, "Sending was cancelled.");
        // Generous: the answers to ABOR and DELE are each awaited for half a second.
        EXPECT_LT(ended - clicked, std::chrono::seconds(2));
        EXPECT_FALSE(QFile::exists("submissions.log"));
        EXPECT_TRUE(asker.errors.empty());
    }
}

TEST_F(UpdateWindow, EqualVersionDiscardsTheDownloadAndOkClosesTheWindow)
{
    UpdateServer server(GeneratedListFile("7", 3));
    use(server.Settings());
    const std::string local = ListFile("7", test::GcmRecord("Local", "1"));
    for (const int answer : {MrOk, MrCancel}) {
        SCOPED_TRACE(answer);
        writeFile("gcmList.xml", local);
        asker.questions.clear();
        asker.setNextAnswer(MrYes);
        asker.setNextAnswer(answer);
        int finished = -1;
        asker.setNextModalRun([&](QDialog& dialog) {
            auto& w = dynamic_cast<DownloadWindow&>(dialog);
            // The shortcut pressed again while a check runs starts nothing.
            test::MainWindowOf(w).CheckforListUpdates1Click();
            QSignalSpy spy(&w, &QDialog::finished);
            ErrorBox::guard([&] { w.ListDblClick(); });
            finished = static_cast<int>(spy.count());
        });
        MainWindow window({}, downloads);
        window.CheckforListUpdates1Click();

        EXPECT_EQ(finished, answer == MrOk ? 1 : 0);
        ASSERT_EQ(asker.questions.size(), 2u);
        EXPECT_EQ(asker.questions[1].text, kUpToDate);
        EXPECT_EQ(asker.questions[1].type, MsgDlgType::Information);
        EXPECT_EQ(asker.questions[1].buttons, MsgDlgButtons(MbOK));
        EXPECT_FALSE(QFile::exists("gcmList.BAK"));
        EXPECT_EQ(bytes("gcmList.xml"), local);
        EXPECT_TRUE(asker.errors.empty());
    }
}

TEST_F(UpdateWindow, RefusalsShowTheFailureInTheWindowAndLeaveNothingToLoad)
{
    UpdateServer server(GeneratedListFile("2", 1));
    writeFile("gcmList.xml", ListFile("1", ""));
    ::quorvane::test::FullBacklogListener silent;
    // Only a server that cannot be reached at all gets the hint where to
    // change it; one that answers and refuses does not.
    const struct {
        const char* name;
        std::function<void(FtpServer&)> change;
        const char* error;
        bool hint;
    } cases[] = {
        {"login", [](FtpServer& s) { s.Password = "wrong"; }, "Authentication failed.", false},
        {"directory", [](FtpServer& s) { s.Directory = "pub/nowhere/"; }, "No such file or directory.", false},
        {"connect", [](FtpServer& s) { s.Port = RefusingPort(); }, "refused", true},
        {"connect time-out",
         [&silent](FtpServer& s) {
             s.Port = silent.Port();
             s.ReadTimeoutMs = 400;
         },
         "Connect timed out.", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FtpServer settings = server.Settings();
        c.change(settings);
        use(settings);
        asker.errors.clear();
        asker.setNextAnswer(MrYes);
        QString mainStatus, failure;
        QStringList listing{"not run"};
        bool closeShown = false;
        asker.setNextModalRun([&](QDialog& dialog) {
            auto& w = dynamic_cast<DownloadWindow&>(dialog);
            mainStatus = test::MainWindowOf(w).StatusText();
            listing = w.ListLines();
            failure = w.FailureText();
            closeShown = w.btnClose->isVisibleTo(&w) && w.btnClose->isDefault();
            // A download left by an earlier run is never this server's answer.
            writeFile("gcmList.BAK", ListFile("2", ""));
            ErrorBox::guard([&] { w.ListDblClick(); });
        });
        MainWindow window({}, downloads);
        window.CheckforListUpdates1Click();

        EXPECT_EQ(asker.modalRuns.back(), "DownloadWindow");
        EXPECT_EQ(mainStatus, "List Version [1] GCM's [0] [Good: 0] [Bad: 0]");
        EXPECT_TRUE(listing.isEmpty());
        EXPECT_TRUE(closeShown);
        EXPECT_TRUE(failure.contains(QString::fromLatin1(c.error))) << failure.toStdString();
        EXPECT_EQ(failure.endsWith(".\nCheck the update server under File > Update Server..."), c.hint)
            << failure.toStdString();
        ASSERT_EQ(asker.errors.size(), 1u);
        EXPECT_EQ(asker.errors[0],
                  "The connection to the server was lost. Close this window and check for updates again.");
        EXPECT_EQ(bytes("gcmList.xml"), ListFile("1", ""));
    }
}

TEST_F(UpdateWindow, ADownloadThatIsNotWellFormedLeavesTheListAndKeepsTheBak)
{
    const std::string broken = "<IMAGE><VERSION><NUMBER>9</NUMBER></VERSION><GCM>";
    UpdateServer server(broken);
    use(server.Settings());
    const std::string local = ListFile("8", test::GcmRecord("Local", "1"));
    writeFile("gcmList.xml", local);
    asker.setNextAnswer(MrYes);
    doubleClickInNextRun();
    MainWindow window({}, downloads);
    window.CheckforListUpdates1Click();

    ASSERT_EQ(asker.errors.size(), 1u);
    EXPECT_FALSE(asker.errors[0].isEmpty());
    EXPECT_EQ(bytes("gcmList.xml"), local);
    EXPECT_EQ(bytes("gcmList.BAK"), broken);
}

TEST_F(UpdateWindow, AFailedInstallKeepsTheOldListAndNeverSaysDone)
{
    const std::string remote = GeneratedListFile("9", 2);
    UpdateServer server(remote);
    use(server.Settings());
    const std::string local = ListFile("8", test::GcmRecord("Local", "1"));
    const struct {
        const char* name;
        bool needsNonRoot;
        std::function<void()> spoil;
        std::function<void()> mend;
        const char* reason;
    } cases[] = {
        // A folder that refuses new files refuses the download already.
        {"read-only folder", true, [] { chmod(".", 0555); }, [] { chmod(".", 0755); }, "Permission denied."},
        // A folder has taken the Main List's name after start-up.
        {"folder in the way", false,
         [] {
             QFile::remove("gcmList.xml");
             QDir().mkpath("gcmList.xml/kept");
         },
         [] { QDir("gcmList.xml").removeRecursively(); }, "."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.needsNonRoot && geteuid() == 0)
            continue; // root may write into read-only folders
        writeFile("gcmList.xml", local);
        asker.errors.clear();
        QString status;
        asker.setNextModalRun([&](QDialog& dialog) {
            auto& w = dynamic_cast<DownloadWindow&>(dialog);
            c.spoil();
            ErrorBox::guard([&] { w.ListDblClick(); });
            status = w.StatusText();
        });
        MainWindow window({}, downloads);
        asker.setNextAnswer(MrYes);
        window.CheckforListUpdates1Click();
        c.mend();

        ASSERT_EQ(asker.errors.size(), 1u);
        EXPECT_TRUE(asker.errors[0].endsWith(QString::fromLatin1(c.reason)));
        if (c.needsNonRoot) {
            EXPECT_EQ(status, "UNIX Type: L8");
            EXPECT_TRUE(asker.errors[0].startsWith("Cannot create file \"")) << asker.errors[0].toStdString();
            EXPECT_FALSE(QFile::exists("gcmList.BAK"));
            EXPECT_EQ(bytes("gcmList.xml"), local);
        } else {
            EXPECT_EQ(status, "Updating...");
            EXPECT_TRUE(
                asker.errors[0].startsWith("Cannot rename file \"" + window.ListLogic().FilePath("gcmList.BAK")))
                << asker.errors[0].toStdString();
            EXPECT_EQ(bytes("gcmList.BAK"), remote);
        }
        QFile::remove("gcmList.BAK");
    }
}

TEST_F(UpdateWindow, MainWindowTimersRunWhileTheClientWaitsOnASlowServer)
{
    ::quorvane::test::ScriptedPeer peer;
    peer.Pause(std::chrono::milliseconds(1200))
        .Reply("220 slow lists")
        .Expect("AUTH TLS")
        .Reply("502 No TLS here.")
        .Expect("USER lists")
        .Reply("530 Not you.");
    peer.Start();
    use(test::ScriptedServerSettings(peer.Port(), 10000));
    writeFile("gcmList.xml", ListFile("1", ""));

    MainWindow window({}, downloads);
    int ticks = 0;
    QTimer timer(&window);
    QObject::connect(&timer, &QTimer::timeout, [&] { ++ticks; });
    timer.start(20);
    asker.setNextAnswer(MrYes);
    QString failure;
    asker.setNextModalRun([&](QDialog& dialog) { failure = dynamic_cast<DownloadWindow&>(dialog).FailureText(); });
    window.CheckforListUpdates1Click();
    timer.stop();

    EXPECT_GE(ticks, 3); // one per wait slice at least
    EXPECT_TRUE(peer.Finish()) << peer.Failure();
    EXPECT_TRUE(asker.errors.empty());
    EXPECT_TRUE(failure.startsWith("Not you.")) << failure.toStdString();
}

TEST_F(UpdateWindow, ClosingTheWindowDuringADownloadAbortsItAndInstallsNothing)
{
    using namespace std::chrono_literals;
    const std::string remote = GeneratedListFile("9", 50);
    const std::string size = "213 " + std::to_string(remote.size());
    ::quorvane::test::FullBacklogListener silent;
    const struct {
        const char* name;
        std::function<void(::quorvane::test::ScriptedPeer&)> download;
    } cases[] = {
        {"while the file arrives",
         [&](::quorvane::test::ScriptedPeer& peer) {
             ::quorvane::test::ScriptDownloadStart(peer, size).SendData(remote.substr(0, 100));
         }},
        // The server names a data port whose connect neither succeeds nor fails.
        {"while the passive data connection is connecting",
         [&](::quorvane::test::ScriptedPeer& peer) {
             peer.Expect("SIZE gcmList.xml")
                 .Reply(size)
                 .Expect("PASV")
                 .Reply("227 Entering Passive Mode (127,0,0,1," + std::to_string(silent.Port() / 256) + "," +
                        std::to_string(silent.Port() % 256) + ")");
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ::quorvane::test::ScriptedPeer peer;
        ::quorvane::test::ScriptUpdateUpToDownload(peer, test::ScriptedDirectory);
        c.download(peer);
        peer.Expect("ABOR").ExpectClosed();
        peer.Start();
        use(test::ScriptedServerSettings(peer.Port(), 30000));
        const std::string local = ListFile("8", test::GcmRecord("Local", "1"));
        writeFile("gcmList.xml", local);

        int finished = -1;
        QString status;
        asker.setNextModalRun([&](QDialog& dialog) {
            auto& w = dynamic_cast<DownloadWindow&>(dialog);
            w.show();
            QSignalSpy spy(&w, &QDialog::finished);
            // The close box while the download waits on the server.
            QTimer::singleShot(400, &w, [&w] { w.close(); });
            ErrorBox::guard([&] { w.ListDblClick(); });
            finished = static_cast<int>(spy.count());
            status = w.StatusText();
        });
        MainWindow window({}, downloads);
        asker.setNextAnswer(MrYes);
        const auto start = std::chrono::steady_clock::now();
        window.CheckforListUpdates1Click();

        // Neither a time-out nor the server's answer to the abort is awaited.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 5s);
        EXPECT_EQ(finished, 1);
        EXPECT_TRUE(asker.errors.empty()) << asker.errors.front().toStdString();
        EXPECT_NE(status, "Done...");
        EXPECT_EQ(bytes("gcmList.xml"), local);
        EXPECT_FALSE(QFile::exists("gcmList.BAK"));
        EXPECT_FALSE(QFile::exists("gcmList.BAK.part"));
        EXPECT_TRUE(peer.Finish()) << peer.Failure();
    }
}

TEST_F(UpdateWindow, ClosingEitherWindowWhileConnectingEndsTheWaitAtOnce)
{
    using namespace std::chrono_literals;
    // The server's connect is never answered: only the 30 s limit would end it.
    ::quorvane::test::FullBacklogListener silent;
    use(test::ScriptedServerSettings(silent.Port(), 30000));
    const std::string local = ListFile("8", test::GcmRecord("Local", "1"));
    writeFile("gcmList.xml", local);
    for (const bool closeMainWindow : {false, true}) {
        SCOPED_TRACE(closeMainWindow ? "the Main Window" : "the Download Window");
        asker.errors.clear();
        MainWindow window({}, downloads);
        window.show();
        bool seenConnecting = false;
        std::chrono::steady_clock::time_point closed;
        QTimer::singleShot(400, &window, [&] {
            for (QWidget* widget : QApplication::topLevelWidgets()) {
                auto* download = qobject_cast<DownloadWindow*>(widget);
                if (download == nullptr)
                    continue;
                // The Download Window is on screen while it connects, so it
                // can be closed, and tells its progress as the Main Window does.
                seenConnecting = download->isVisible() && window.StatusText() == "Connecting..." &&
                                 download->StatusText() == "Connecting...";
                closed = std::chrono::steady_clock::now();
                if (closeMainWindow)
                    window.close();
                else
                    download->close();
            }
        });
        asker.setNextAnswer(MrYes);
        window.CheckforListUpdates1Click();

        EXPECT_TRUE(seenConnecting);
        EXPECT_LT(std::chrono::steady_clock::now() - closed, 1s);
        EXPECT_TRUE(asker.errors.empty()) << asker.errors.front().toStdString();
        EXPECT_EQ(bytes("gcmList.xml"), local);
    }
}

TEST_F(UpdateWindow, AReplyLaterThanTheLimitIsNeverReadAsTheAnswerToTheNextDoubleClick)
{
    using namespace std::chrono_literals;
    using ::quorvane::test::ScriptedPeer;
    const std::string remote = GeneratedListFile("9", 5);
    const std::string size = "213 " + std::to_string(remote.size());
    const std::string local = ListFile("8", test::GcmRecord("Local", "1"));
    // Left by an earlier run: never this server's answer.
    const std::string stale = ListFile("99", test::GcmRecord("Stale", "1"));
    const QString lost =
        QStringLiteral("The connection to the server was lost. Close this window and check for updates again.");
    const struct {
        const char* name;
        std::function<void(ScriptedPeer&)> script;
        std::int32_t readLimitMs;
        std::chrono::milliseconds beforeSecondClick;
        std::vector<QString> errors;
        bool installed; // else the Main List is untouched and the stale download stays
    } cases[] = {
        {"the RETR reply",
         [&](ScriptedPeer& peer) {
             ::quorvane::test::ScriptUpdateUpToDownload(peer, test::ScriptedDirectory)
                 .Expect("SIZE gcmList.xml")
                 .Reply(size)
                 .Expect("PASV")
                 .ReplyPassive()
                 .AcceptData()
                 .Expect("RETR gcmList.xml")
                 // A server racing its own connect-back against the client's limit.
                 .Pause(900ms)
                 .Send("150 Opening BINARY mode data connection\r\n226 Transfer complete\r\n");
         },
         500,
         0ms,
         {"Read Timeout.", lost},
         false},
        // The window opens after the failed login, which it shows in its
        // body; nothing is ever loaded.
        {"the PASS reply",
         [&](ScriptedPeer& peer) {
             ::quorvane::test::ScriptGreetingWithoutTls(peer)
                 .Expect("USER lists")
                 .Reply("331 password")
                 .ExpectPrefix("PASS ")
                 .Pause(900ms)
                 .Reply("230 in");
         },
         500,
         0ms,
         {lost, lost},
         false},
        // The 226 after a lone 426 comes once the client stopped waiting for
        // it; the next download drops it instead of taking it for SIZE's answer.
        {"the 226 after a lone 426",
         [&](ScriptedPeer& peer) {
             ::quorvane::test::ScriptUpdateUpToDownload(peer, test::ScriptedDirectory);
             ::quorvane::test::ScriptDownloadStart(peer, size)
                 .SendData(remote.substr(0, 100))
                 .CloseData()
                 .Reply("426 Connection closed; transfer aborted.")
                 .Pause(4s)
                 .Reply("226 Abort done");
             ::quorvane::test::ScriptDownloadStart(peer, size).SendData(remote).CloseData().Reply("226 done");
         },
         20000,
         2500ms,
         {"Connection closed; transfer aborted.\r\n"},
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPeer peer;
        c.script(peer);
        peer.ExpectClosed();
        peer.Start();
        use(test::ScriptedServerSettings(peer.Port(), c.readLimitMs));
        writeFile("gcmList.xml", local);
        writeFile("gcmList.BAK", stale);
        asker.errors.clear();

        asker.setNextModalRun([&](QDialog& dialog) {
            auto& w = dynamic_cast<DownloadWindow&>(dialog);
            ErrorBox::guard([&] { w.ListDblClick(); });
            writeFile("gcmList.BAK", stale);
            std::this_thread::sleep_for(c.beforeSecondClick);
            ErrorBox::guard([&] { w.ListDblClick(); });
        });
        {
            MainWindow window({}, downloads);
            asker.setNextAnswer(MrYes);
            window.CheckforListUpdates1Click();
        }

        EXPECT_EQ(asker.errors, c.errors);
        EXPECT_EQ(bytes("gcmList.xml"), c.installed ? remote : local);
        EXPECT_EQ(QFile::exists("gcmList.BAK"), !c.installed);
        if (!c.installed) {
            EXPECT_EQ(bytes("gcmList.BAK"), stale);
        }
        EXPECT_TRUE(peer.Finish()) << peer.Failure();
    }
}

TEST(ProgramOptions, OnlyWellFormedOptionsAreAccepted)
{
    const struct {
        const char* arguments;
        int exitCode;
        const char* output;
    } cases[] = {
        {"--help", 0,
         "usage: quorvane [--folder DIR | --data-folder] [--update-server ftp://USER:PASSWORD@HOST:PORT/PATH/]"},
        {"--reset-layout --help", 0, "[--reset-layout]"},
        {"--folder", 2, "--folder needs a folder"},
        {"--folder= --help", 2, "--folder needs a folder"},
        {"--folder . --data-folder", 2, "--folder and --data-folder exclude each other"},
        {"--update-server http://u:p@h/Other/", 2, "Malformed update server URL"},
        {"--update-server", 2, "needs a URL"},
        {"--update-server=ftp://u:p@h:99999/Other/", 2, "port"},
        {"--update-server ftp://u:p@127.0.0.1:1/Other/ --verbose", 2, "unknown argument --verbose"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const std::string command =
            "QT_QPA_PLATFORM=offscreen '" QUORVANE_BINARY_DIR "/app/quorvane' " + std::string(c.arguments) + " 2>&1";
        FILE* pipe = popen(command.c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string output;
        char buffer[4096];
        for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            output.append(buffer, n);
        const int status = pclose(pipe);
        EXPECT_EQ(WIFEXITED(status) ? WEXITSTATUS(status) : -1, c.exitCode) << output;
        EXPECT_NE(output.find(c.output), std::string::npos) << output;
    }
}

} // namespace
} // namespace quorvane::app
