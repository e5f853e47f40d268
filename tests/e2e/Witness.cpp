// A plain window for end-to-end tests to look through the overlay at and to click on. It paints
// one known colour and appends "press x y" for every mouse press to the file named by argv[1].
// argv[2..5]: x y width height. argv[6], argv[7] (optional): another colour, which makes it a
// "RavlinSquare", and the colour it takes at a press (and its own again at the next).
#include <QApplication>
#include <QFile>
#include <QMouseEvent>
#include <QPainter>
#include <QWidget>

class CWitness : public QWidget {
public:
    CWitness(QString logPath, QColor colour, QColor pressedColour)
        : m_logPath(std::move(logPath)), m_colour(colour), m_other(pressedColour) {
        setWindowTitle(colour == QColor(40, 120, 200) ? "RavlinWitness" : "RavlinSquare");
        setAttribute(Qt::WA_OpaquePaintEvent);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(rect(), m_colour);
    }
    void mousePressEvent(QMouseEvent* event) override {
        QFile log(m_logPath);
        if (log.open(QIODevice::Append)) {
            const QPoint p = event->globalPosition().toPoint();
            log.write(QString("press %1 %2\n").arg(p.x()).arg(p.y()).toUtf8());
        }
        if (m_other.isValid()) {
            std::swap(m_colour, m_other);
            update();
        }
    }

private:
    QString m_logPath;
    QColor m_colour;
    QColor m_other;
};

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 6)
        return 2;
    const QColor colour = argc > 6 ? QColor(QString::fromLatin1(argv[6])) : QColor(40, 120, 200);
    const QColor pressed = argc > 7 ? QColor(QString::fromLatin1(argv[7])) : QColor();
    CWitness witness(QString::fromLocal8Bit(argv[1]), colour, pressed);
    witness.setGeometry(atoi(argv[2]), atoi(argv[3]), atoi(argv[4]), atoi(argv[5]));
    witness.show();
    QFile ready(QString::fromLocal8Bit(argv[1]));
    if (ready.open(QIODevice::Append))
        ready.write("ready\n");
    return app.exec();
}
