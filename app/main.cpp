#include "app/list/ListFolder.h"
#include "app/settings/SharedOptions.h"
#include "app/settings/UpdateServerSetting.h"
#include "app/ui/ErrorBox.h"
#include "app/ui/MainWindow.h"
#include "app/ui/UpdateBehaviour.h"
#include "app/ui/WindowLayout.h"
#include "xml/PlatformVendor.h"

#include <QApplication>

#include <csignal>
#include <cstddef>
#include <exception>
#include <iostream>
#include <string>
#include <vector>

namespace {

using quorvane::app::SharedOptions;

constexpr const char* kUsage =
    "usage: quorvane [--folder DIR | --data-folder] [--update-server ftp://USER:PASSWORD@HOST:PORT/PATH/]\n"
    "                [--reset-layout]\n"
    "       quorvane --help | --version\n"
    "\n"
    "Looks up how well GCMs run, from the list \"gcmList.xml\" in the working directory\n"
    "or the folder named by --folder or --data-folder.\n"
    "\n"
    "  --folder DIR         keep the lists in DIR (created when missing) instead of the\n"
    "                       working directory\n"
    "  --data-folder        keep the lists in the user's data folder, $XDG_DATA_HOME/quorvane\n"
    "                       (by default ~/.local/share/quorvane), as the menu entry does\n"
    "  --update-server URL  check for list updates on this FTP server instead of the\n"
    "                       one set in File > Update Server... or the program's own,\n"
    "                       for this run (PATH is the folder that holds gcmList.xml);\n"
    "                       ftpes://USER:PASSWORD@HOST:PORT/PATH/ requires TLS and a\n"
    "                       certificate the system trusts before the account is sent\n"
    "  --reset-layout       open the window at its design size, centred, with the\n"
    "                       design column widths, instead of as it was left\n"
    "  --version            show the program's version\n"
    "  --help               show this text\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are accepted as well.\n";

/// What the command line asks of the program, read before the windowing
/// system is touched so that --help and a bad option work without a display.
struct StartupOptions {
    SharedOptions shared{SharedOptions::Help | SharedOptions::Version | SharedOptions::Folder |
                         SharedOptions::DataFolder | SharedOptions::UpdateServer | SharedOptions::ResetLayout};
    /// argv without the program's own options, for QApplication.
    std::vector<char*> rest;
};

/// Takes the program's own options out of `argv`. Raises on a malformed
/// update server URL, a missing value, or both folder options.
StartupOptions readOptions(int argc, char** argv)
{
    StartupOptions options;
    const std::vector<std::string> arguments(argv, argv + argc);
    options.rest.push_back(argv[0]);
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::size_t argument = i;
        if (!options.shared.Take(arguments, i))
            options.rest.push_back(argv[argument]);
    }
    options.shared.Finish();
    options.rest.push_back(nullptr);
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    // A write past the file-size limit (ulimit -f) would otherwise end the
    // program mid-write; ignored, it fails with EFBIG and takes the write's
    // own error path, which keeps the file it replaces.
    std::signal(SIGXFSZ, SIG_IGN);
    StartupOptions options;
    try {
        options = readOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "quorvane: " << e.what() << '\n' << kUsage;
        return 2;
    }
    const SharedOptions& shared = options.shared;
    if (shared.help) {
        std::cout << kUsage;
        return 0;
    }
    if (shared.version) {
        std::cout << "quorvane " QUORVANE_VERSION "\n";
        return 0;
    }

    int qtArgc = static_cast<int>(options.rest.size()) - 1;
    QApplication app(qtArgc, options.rest.data());
    // Whatever Qt did not take is not an option of this program.
    if (qtArgc > 1) {
        std::cerr << "quorvane: unknown argument " << options.rest[1] << '\n' << kUsage;
        return 2;
    }
    // The title is the caption of the application error box.
    QApplication::setApplicationName(quorvane::app::ErrorBox::title());
    quorvane::xml::InitParser();
    // Ties the windows to the menu entry and its icon.
    QGuiApplication::setDesktopFileName(QStringLiteral(QUORVANE_APP_ID));
    // A malformed server in the settings file is told once, here; the
    // built-in server stands in for it.
    const quorvane::app::UpdateServerChoice server = quorvane::app::UpdateServerSetting::Choose(
        shared.updateServer, [](const std::exception& e) { quorvane::app::ErrorBox::show(e); });

    // Creating the Main Window runs its start-up load; then the About Window
    // is created, hidden, for the rest of the run.
    // Started from the menu, the list folder may not exist yet; one that
    // cannot be made is reported in the error box, as the window would.
    QString folder;
    if (!shared.folder.isEmpty()) {
        try {
            folder = quorvane::app::ListFolder::Prepare(shared.folder);
        } catch (const std::exception& e) {
            std::cerr << "quorvane: " << e.what() << '\n';
            quorvane::app::ErrorBox::show(e);
            return 1;
        }
    }

    // Every Download Window checks the server the Main Window has in use.
    quorvane::app::MainWindow mainWindow(folder, quorvane::app::UpdateBehaviour::factory(), server,
                                         shared.resetLayout ? quorvane::app::WindowLayout::Start::Design
                                                            : quorvane::app::WindowLayout::Start::Saved);
    mainWindow.aboutWindow();
    mainWindow.show();
    return app.exec();
}
