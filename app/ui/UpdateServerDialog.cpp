#include "app/ui/UpdateServerDialog.h"

#include "app/ui/DesignFont.h"
#include "app/ui/ErrorBox.h"
#include "app/ui/Images.h"
#include "app/update/UpdateServerUrl.h"
#include "app/update/UpdateServerUrlError.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include <exception>
#include <string>
#include <utility>

namespace quorvane::app {

namespace {

/// Stands for the password wherever it would be seen.
const std::string kMask = "********";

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
/// found as UpdateServerUrl::Parse finds them.
std::string WithPassword(const std::string& url, const std::string& password)
{
    const std::optional<ftp::FtpSecurity> security = UpdateServerUrl::UrlSecurity(url);
    if (!security)
        return url;
    const std::string& scheme = UpdateServerUrl::SchemeOf(*security);
    const std::size_t slash = url.find('/', scheme.size());
    const std::string authority = url.substr(scheme.size(), slash == std::string::npos ? slash : slash - scheme.size());
    const std::size_t at = authority.rfind('@');
    if (at == std::string::npos || authority.substr(0, at).find(':') != std::string::npos)
        return url;
    const std::size_t insert = scheme.size() + at;
    return url.substr(0, insert) + ':' + password + url.substr(insert);
}

/// `url` checked with the mask in place of the password, so that a refusal
/// never shows the password (which is %-escaped and cannot make a URL
/// malformed), then with `password` put in.
std::string CheckedWithPassword(const std::string& url, const QString& password)
{
    UpdateServerUrl::Parse(WithPassword(url, kMask));
    return WithPassword(url, QUrl::toPercentEncoding(password).toStdString());
}

/// The reports' server kept in the settings file, split as the dialog shows
/// it: the URL without its password, and the password. One that does not
/// parse is shown as written, for the user to mend.
std::pair<QString, QString> SubmitServerFields()
{
    const std::string url = UpdateServerSetting::StoredSubmitUrl();
    if (url.empty())
        return {};
    try {
        const UpdateSettings server = UpdateServerUrl::Parse(url);
        return {QString::fromStdString(UpdateServerUrl::Format(server, UpdateServerUrl::Password::Omitted)),
                QString::fromStdString(server.Password)};
    } catch (const std::exception&) {
        return {QString::fromStdString(url), {}};
    }
}

} // namespace

UpdateServerDialog::UpdateServerDialog(const UpdateServerChoice& inUse, QWidget* parent)
    : QDialog(parent), chosen_(inUse)
{
    setObjectName(QStringLiteral("UpdateServerDialog"));
    setWindowTitle(QStringLiteral("Update Server"));
    setWindowIcon(Images::applicationIcon());
    DesignFont::apply(*this);

    UpdateSettings masked = inUse.settings;
    if (!masked.Password.empty())
        masked.Password = kMask;
    lblInUse = new QLabel(
        QString::fromStdString(UpdateServerUrl::Format(masked)) + QLatin1Char(' ') + SourceText(inUse.source), this);
    lblInUse->setObjectName(QStringLiteral("lblInUse"));
    // Server texts are never read as markup.
    lblInUse->setTextFormat(Qt::PlainText);

    editUrl = new QLineEdit(
        QString::fromStdString(UpdateServerUrl::Format(inUse.settings, UpdateServerUrl::Password::Omitted)), this);
    editUrl->setObjectName(QStringLiteral("editUrl"));
    editUrl->setPlaceholderText(QStringLiteral("ftp://USER@HOST:PORT/PATH/"));
    editUrl->setMinimumWidth(360);
    editPassword = new QLineEdit(QString::fromStdString(inUse.settings.Password), this);
    editPassword->setObjectName(QStringLiteral("editPassword"));
    editPassword->setEchoMode(QLineEdit::Password);

    auto* hint = new QLabel(QStringLiteral("PATH is the folder that holds gcmList.xml; the port defaults to 21. "
                                           "A password written into the URL is used instead of the one below."),
                            this);
    hint->setWordWrap(true);

    const auto [submitUrl, submitPassword] = SubmitServerFields();
    editSubmitUrl = new QLineEdit(submitUrl, this);
    editSubmitUrl->setObjectName(QStringLiteral("editSubmitUrl"));
    editSubmitUrl->setPlaceholderText(QStringLiteral("empty: the update server's incoming/ folder"));
    editSubmitPassword = new QLineEdit(submitPassword, this);
    editSubmitPassword->setObjectName(QStringLiteral("editSubmitPassword"));
    editSubmitPassword->setEchoMode(QLineEdit::Password);

    auto* form = new QFormLayout;
    form->addRow(QStringLiteral("In use:"), lblInUse);
    form->addRow(QStringLiteral("&URL:"), editUrl);
    form->addRow(QStringLiteral("&Password:"), editPassword);
    auto* submitForm = new QFormLayout;
    submitForm->addRow(QStringLiteral("Send &reports to:"), editSubmitUrl);
    submitForm->addRow(QStringLiteral("Pass&word:"), editSubmitPassword);

    auto* buttons = new QDialogButtonBox(this);
    btnSave = buttons->addButton(QStringLiteral("&Save"), QDialogButtonBox::AcceptRole);
    btnSave->setObjectName(QStringLiteral("btnSave"));
    btnSave->setDefault(true);
    btnBuiltIn = buttons->addButton(QStringLiteral("Use &Built-in Server"), QDialogButtonBox::ResetRole);
    btnBuiltIn->setObjectName(QStringLiteral("btnBuiltIn"));
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    connect(btnSave, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { btnSaveClick(); }); });
    connect(btnBuiltIn, &QPushButton::clicked, this, [this] { ErrorBox::guard([this] { btnBuiltInClick(); }); });
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(hint);
    layout->addLayout(submitForm);
    layout->addWidget(buttons);
}

std::string UpdateServerDialog::SubmitUrl() const
{
    const std::string url = editSubmitUrl->text().trimmed().toStdString();
    if (url.empty())
        return url;
    try {
        return CheckedWithPassword(url, editSubmitPassword->text());
    } catch (const UpdateServerUrlError& error) {
        throw error.ForReportServer();
    }
}

void UpdateServerDialog::btnSaveClick()
{
    const std::string url = CheckedWithPassword(editUrl->text().trimmed().toStdString(), editPassword->text());
    const std::string submitUrl = SubmitUrl();
    chosen_ = {UpdateServerSetting::Store(url), UpdateServerChoice::Source::SettingsFile};
    UpdateServerSetting::StoreSubmitServer(submitUrl);
    accept();
}

void UpdateServerDialog::btnBuiltInClick()
{
    const std::string submitUrl = SubmitUrl();
    UpdateServerSetting::StoreBuiltIn();
    UpdateServerSetting::StoreSubmitServer(submitUrl);
    chosen_ = {};
    accept();
}

} // namespace quorvane::app
