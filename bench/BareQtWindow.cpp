// The floor for the start-up benchmark: a Qt program that does nothing but map a window like
// the overlay (frameless, bypassing the window manager, per-pixel alpha, over the whole screen).
// What it takes to appear is what Qt itself costs here before any of Ravlin's own work.
#include <QApplication>
#include <QScreen>
#include <QWidget>

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "xcb");
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowFlags(Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::Tool |
                          Qt::X11BypassWindowManagerHint);
    window.setAttribute(Qt::WA_TranslucentBackground);
    window.setGeometry(QGuiApplication::primaryScreen()->geometry());
    window.show();
    return app.exec();
}
