#include "app/ui/DownloadWindow.h"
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

constexpr const char* kUsage = "usage: quorvane [--update-server ftp://USER:PASSWORD@HOST:PORT/PATH/]\n"
                               "\n"
                               "Looks up how well GCMs run, from the list \"gcmList.xml\" in the working directory.\n"
                               "\n"
                               "  --update-server URL  check for list updates on this FTP server instead of the\n"
                               "                       program's own, for this run (PATH is the folder that holds\n"
                               "                       gcmList.xml)\n"
                               "  --help               show this text\n"
                               "\n"
                               "Qt's own options (-platform, -style, ...) are accepted as well.\n";

/// What the command line asks of the program, read before the windowing
/// system is touched so that --help and a bad option work without a display.
struct StartupOptions {
    UpdateSettings update = UpdateSettings::Fixed();
    bool help = false;
    /// argv without the program's own options, for QApplication.
    std::vector<char*> rest;
};

/// Takes the program's own options out of `argv`. Raises on a malformed
/// update server URL or a missing value.
StartupOptions readOptions(int argc, char** argv)
{
    StartupOptions options;
    static const std::string flag = "--update-server";
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        if (i > 0 && (argument == "--help" || argument == "-h")) {
            options.help = true;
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
    quorvane::app::DownloadWindow::SetBehaviourFactory(quorvane::app::UpdateBehaviour::factory(options.update));

    // Creating the Main Window runs its start-up load; then the About Window
    // is created, hidden, for the rest of the run.
    quorvane::app::MainWindow mainWindow;
    mainWindow.aboutWindow();
    mainWindow.show();
    return app.exec();
}
