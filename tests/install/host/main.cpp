// A host built against an installed KeloMira: it links the module and the stream client, logs in to a
// camera through a panel, shows the panel in a window and releases it.
#include "KeloMira.h"
#include "Morvane.h"

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

int main(int argc, char** argv) {
    QApplication application(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: installed-host PORT PASSWORD-FILE\n");
        return 2;
    }
    std::string password;
    std::getline(std::ifstream(argv[2]), password);

    QWidget window;
    window.resize(600, 200);
    window.show();
    IKeloMira* panel = CreateKeloMira(0);
    if (panel == nullptr) {
        std::fprintf(stderr, "CreateKeloMira failed\n");
        return 1;
    }
    panel->SetParentWindow(&window);
    const int error = panel->Login("127.0.0.1", std::atoi(argv[1]), "admin", password.c_str(), 0);
    if (error != 0) {
        std::fprintf(stderr, "login failed: %s\n", CLIENT_ErrorText(error));
        ReleaseKeloMira(panel);
        return 1;
    }
    panel->Show(true);
    QTimer::singleShot(300, &application, &QCoreApplication::quit);
    application.exec();
    const bool shown = !window.findChildren<QWidget*>().isEmpty();
    ReleaseKeloMira(panel);
    std::printf("logged in and %s the panel\n", shown ? "showed" : "did not show");
    return shown ? 0 : 1;
}
