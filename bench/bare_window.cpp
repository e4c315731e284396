// The start-up floor: a bare Qt Widgets window of the given size that quits once it has been painted.
//   bare_window WIDTHxHEIGHT
#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace {
class Window : public QWidget
{
protected:
    bool event(QEvent *e) override
    {
        const bool handled = QWidget::event(e);
        if (e->type() == QEvent::Paint && !m_painted) {
            m_painted = true;
            QTimer::singleShot(0, qApp, &QCoreApplication::quit);
        }
        return handled;
    }

private:
    bool m_painted = false;
};
} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QSize size(2048, 1536);
    if (argc > 1) {
        const QStringList wh = QString::fromLocal8Bit(argv[1]).split(u'x');
        if (wh.size() == 2)
            size = QSize(wh.at(0).toInt(), wh.at(1).toInt());
    }
    Window w;
    w.resize(size);
    w.show();
    return app.exec();
}
