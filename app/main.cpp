#include "app/list/ListFolder.h"
#include "app/ui/ErrorBox.h"
#include "app/ui/MainWindow.h"
#include "app/ui/UpdateBehaviour.h"
#include "app/update/UpdateServerUrl.h"
#include "app/update/UpdateSettings.h"
#include "xml/PlatformVendor.h"

#include <QApplication>

#include <cstring>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using quorvane::app::UpdateSettings;

constexpr const char* kUsage =
    "usage: quorvane [--folder DIR | --data-folder] [--update-server ftp://USER:PASSWORD@HOST:PORT/PATH/]\n"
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
    "                       program's own, for this run (PATH is the folder that holds\n"
    "                       gcmList.xml)\n"
    "  --version            show the program's version\n"
    "  --help               show this text\n"
    "\n"
    "Qt's own options (-platform, -style, ...) are accepted as well.\n";

/// What the command line asks of the program, read before the windowing
/// system is touched so that --help and a bad option work without a display.
struct StartupOptions {
    UpdateSettings update = UpdateSettings::Fixed();
    bool help = false;
    bool version = false;
    /// The folder that holds the lists; empty for the working directory.
    QString folder;
    /// argv without the program's own options, for QApplication.
    std::vector<char*> rest;
};

/// Takes the program's own options out of `argv`. Raises on a malformed
/// update server URL, a missing value, or both folder options.
StartupOptions readOptions(int argc, char** argv)
{
    StartupOptions options;
    static const std::string flag = "--update-server";
    static const std::string folderFlag = "--folder";
    bool named = false;
    bool dataFolder = false;
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i > 0 && (argument == "--help" || argument == "-h")) {
            options.help = true;
        } else if (i > 0 && argument == "--version") {
            options.version = true;
        } else if (i > 0 && argument == "--data-folder") {
            dataFolder = true;
        } else if (i > 0 && (argument == folderFlag || argument.rfind(folderFlag + "=", 0) == 0)) {
            const std::string value =
                argument == folderFlag ? (i + 1 < argc ? argv[++i] : "") : argument.substr(folderFlag.size() + 1);
            if (value.empty())
                throw std::invalid_argument("--folder needs a folder");
            options.folder = QString::fromLocal8Bit(value.c_str());
            named = true;
        } else if (i > 0 && argument == flag) {
            if (i + 1 >= argc)
                throw std::invalid_argument("--update-server needs a URL");
            options.update = quorvane::app::UpdateServerUrl::Apply(argv[++i]);
        } else if (i > 0 && argument.rfind(flag + "=", 0) == 0) {
            options.update = quorvane::app::UpdateServerUrl::Apply(argument.substr(flag.size() + 1));
        } else {
            options.rest.push_back(argv[i]);
        }
    }
    if (named && dataFolder)
        throw std::invalid_argument("--folder and --data-folder exclude each other");
    if (dataFolder)
        options.folder = quorvane::app::ListFolder::UserData();
    options.rest.push_back(nullptr);
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    StartupOptions options;
    try {
        options = readOptions(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "quorvane: " << e.what() << '\n' << kUsage;
        return 2;
    }
    if (options.help) {
        std::cout << kUsage;
        return 0;
    }
    if (options.version) {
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

    // Creating the Main Window runs its start-up load; then the About Window
    // is created, hidden, for the rest of the run.
    // Started from the menu, the list folder may not exist yet; one that
    // cannot be made is reported in the error box, as the window would.
    QString folder;
    if (!options.folder.isEmpty()) {
        try {
            folder = quorvane::app::ListFolder::Prepare(options.folder);
        } catch (const std::exception& e) {
            std::cerr << "quorvane: " << e.what() << '\n';
            quorvane::app::ErrorBox::show(e);
            return 1;
        }
    }

    quorvane::app::MainWindow mainWindow(folder, quorvane::app::UpdateBehaviour::factory(options.update));
    mainWindow.aboutWindow();
    mainWindow.show();
    return app.exec();
}
