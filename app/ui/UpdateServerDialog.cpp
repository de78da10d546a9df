#include "app/ui/UpdateServerDialog.h"

#include "app/settings/TrustStore.h"
#include "app/ui/Asker.h"
#include "app/ui/DesignFont.h"
#include "app/ui/ErrorBox.h"
#include "app/ui/Images.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <string>
#include <tuple>
#include <utility>

namespace quorvane::app {

namespace {

QString SourceText(UpdateServerChoice::Source source)
{
    switch (source) {
    case UpdateServerChoice::Source::BuiltIn: return QStringLiteral("(built in)");
    case UpdateServerChoice::Source::SettingsFile: return QStringLiteral("(from the settings file)");
    case UpdateServerChoice::Source::CommandLine: return QStringLiteral("(from --update-server, for this run)");
    }
    return {};
}

/// `url` with `password` (already %-escaped) put into its account part:
/// "ftp://USER@HOST/..." becomes "ftp://USER:PASSWORD@HOST/..." (ftpes:// too). A URL with a
/// password of its own, or without an account, stays as it is. The parts are
/// found as FtpServer::Parse finds them.
std::string WithPassword(const std::string& url, const std::string& password)
{
    const std::optional<ftp::FtpSecurity> security = FtpServer::UrlSecurity(url);
    if (!security)
        return url;
    const std::string& scheme = FtpServer::SchemeOf(*security);
    const std::size_t slash = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), slash == std::string::npos ? slash : slash - scheme.size());
    const std::size_t at = authority.rfind('@');
    if (at == std::string::npos || authority.substr(0, at).find(':') != std::string::npos)
        return url;
    const std::size_t insert = scheme.size() + at;
    return url.substr(0, insert) + ':' + password + url.substr(insert);
}

/// The server `field` names, with `password` put in unless the URL has one of
/// its own, parsed as `role`'s. The password is %-escaped, so it cannot make
/// the URL malformed, and a refusal writes it masked.
FtpServer ParsedWithPassword(const QLineEdit& field, const QLineEdit& password, FtpServer::Role role)
{
    const std::string url = field.text().trimmed().toStdString();
    return FtpServer::Parse(WithPassword(url, QUrl::toPercentEncoding(password.text()).toStdString()), role);
}

/// A reports' server kept in the settings file as `url`, split as the dialog
/// shows it: the URL without its password, and the password. One that does
/// not parse is shown as written, for the user to mend.
std::pair<QString, QString> ReportServerFields(const std::string& url)
{
    if (url.empty())
        return {};
    try {
        const FtpServer server = FtpServer::Parse(url, FtpServer::Role::Report);
        return {QString::fromStdString(server.Url(FtpServer::UrlPassword::Omitted)),
                QString::fromStdString(server.Password)};
    } catch (const std::exception&) {
        return {QString::fromStdString(url), {}};
    }
}

/// The URL field and the masked password field of a reports' server kept as
/// `url`, named "edit<what>Url" and "edit<what>Password".
std::pair<QLineEdit*, QLineEdit*> ReportServerEdits(const std::string& url, const QString& what,
                                                    const QString& placeholder, QWidget* parent)
{
    const auto [shownUrl, password] = ReportServerFields(url);
    auto* urlEdit = new QLineEdit(shownUrl, parent);
    urlEdit->setObjectName(QStringLiteral("edit") + what + QStringLiteral("Url"));
    urlEdit->setPlaceholderText(placeholder);
    auto* passwordEdit = new QLineEdit(password, parent);
    passwordEdit->setObjectName(QStringLiteral("edit") + what + QStringLiteral("Password"));
    passwordEdit->setEchoMode(QLineEdit::Password);
    return {urlEdit, passwordEdit};
}

} // namespace

UpdateServerDialog::UpdateServerDialog(const UpdateServerChoice& inUse, QWidget* parent)
    : QDialog(parent), chosen_(inUse)
{
    setObjectName(QStringLiteral("UpdateServerDialog"));
    setWindowTitle(QStringLiteral("Update Server"));
    setWindowIcon(Images::applicationIcon());
    DesignFont::apply(*this);

    lblInUse = new QLabel(QString::fromStdString(inUse.server.Url(FtpServer::UrlPassword::Masked)) + QLatin1Char(' ') +
                              SourceText(inUse.source),
                          this);
    lblInUse->setObjectName(QStringLiteral("lblInUse"));
    // Server texts are never read as markup.
    lblInUse->setTextFormat(Qt::PlainText);

    editUrl = new QLineEdit(QString::fromStdString(inUse.server.Url(FtpServer::UrlPassword::Omitted)), this);
    editUrl->setObjectName(QStringLiteral("editUrl"));
    editUrl->setPlaceholderText(QStringLiteral("ftp://USER@HOST:PORT/PATH/"));
    editUrl->setMinimumWidth(360);
    editPassword = new QLineEdit(QString::fromStdString(inUse.server.Password), this);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    editPassword->setEchoMode(QLineEdit::Password);

    auto* hint = new QLabel(QStringLiteral("PATH is the folder that holds gcmList.xml; the port defaults to 21. "
                                           "A password written into the URL is used instead of the one below."),
                            this);
    hint->setWordWrap(true);

    std::tie(editSubmitUrl, editSubmitPassword) =
        ReportServerEdits(UpdateServerSetting::StoredSubmitUrl(), QStringLiteral("Submit"),
                          QStringLiteral("empty: the update server's incoming/ folder"), this);
    std::tie(editKeepersUrl, editKeepersPassword) =
        ReportServerEdits(UpdateServerSetting::StoredKeepersUrl(), QStringLiteral("Keepers"),
                          QStringLiteral("empty: none (for the list's keepers, who fetch the reports)"), this);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("In use:"), lblInUse);
    form->addRow(QStringLiteral("&URL:"), editUrl);
    form->addRow(QStringLiteral("&Password:"), editPassword);
    auto* submitForm = new QFormLayout;
    submitForm->addRow(QStringLiteral("Send &reports to:"), editSubmitUrl);
    submitForm->addRow(QStringLiteral("Pass&word:"), editSubmitPassword);
    submitForm->addRow(QStringLiteral("&Keepers' server:"), editKeepersUrl);
    submitForm->addRow(QStringLiteral("Passwor&d:"), editKeepersPassword);

    auto* buttons = new QDialogButtonBox(this);
    btnSave = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnBuiltIn = buttons->addButton(QStringLiteral("Use &Built-in Server"), QDialogButtonBox::ResetRole);
    btnBuiltIn->setObjectName(QStringLiteral("btnBuiltIn"));
    btnForget = buttons->addButton(QStringLiteral("&Forget This Server"), QDialogButtonBox::ActionRole);
    btnForget->setObjectName(QStringLiteral("btnForget"));
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { btnSaveClick(); }); });
    connect(btnBuiltIn, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { btnBuiltInClick(); }); });
    connect(btnForget, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { btnForgetClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(submitForm);
    layout->addWidget(buttons);
}

std::optional<FtpServer> UpdateServerDialog::ReportServer(const QLineEdit& url, const QLineEdit& password)
{
    if (url.text().trimmed().isEmpty())
        return std::nullopt;
    return ParsedWithPassword(url, password, FtpServer::Role::Report);
}

void UpdateServerDialog::StoreReportServers() const
{
    const std::optional<FtpServer> reports = ReportServer(*editSubmitUrl, *editSubmitPassword);
    const std::optional<FtpServer> keepers = ReportServer(*editKeepersUrl, *editKeepersPassword);
    UpdateServerSetting::StoreSubmitServer(reports);
    UpdateServerSetting::StoreKeepersServer(keepers);
}

void UpdateServerDialog::btnSaveClick()
{
    const FtpServer server = ParsedWithPassword(*editUrl, *editPassword, FtpServer::Role::Update);
    // Both report servers are parsed before anything is written.
    ReportServer(*editSubmitUrl, *editSubmitPassword);
    ReportServer(*editKeepersUrl, *editKeepersPassword);
    UpdateServerSetting::Store(server);
    StoreReportServers();
    chosen_ = {server, UpdateServerChoice::Source::SettingsFile};
    accept();
}

void UpdateServerDialog::btnBuiltInClick()
{
    ReportServer(*editSubmitUrl, *editSubmitPassword);
    ReportServer(*editKeepersUrl, *editKeepersPassword);
    UpdateServerSetting::StoreBuiltIn();
    StoreReportServers();
    chosen_ = {};
    accept();
}

void UpdateServerDialog::btnForgetClick()
{
    const FtpServer server = ParsedWithPassword(*editUrl, *editPassword, FtpServer::Role::Update);
    const std::string key = TrustStore::Key(server.Host, server.Port);
    const std::string told = TrustStore::Told(TrustStore::Forget(server.Host, server.Port), key);
    Asker::messageDlg(QString::fromStdString(told), MsgDlgType::Information, MbOK, 0);
}

} // namespace quorvane::app
