// A bare Qt window of a given size and title: the yardstick of the program's start-up in
// startup-vs-bare-window.sh.
//     ringscribe_bare_window WIDTH HEIGHT TITLE
#include <QApplication>
#include <QWidget>
#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s WIDTH HEIGHT TITLE\n", argv[0]);
        return 2;
    }
    const int width = std::stoi(argv[1]);
    const int height = std::stoi(argv[2]);
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle(QString::fromLocal8Bit(argv[3]));
    window.resize(width, height);
    window.show();
    return QApplication::exec();
}
