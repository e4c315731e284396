// Prints the zoom at which the demo shows a stage on this desktop's primary screen, for scripts/demo.sh:
//     demo-fit WIDTHxHEIGHT
// prints "ZOOM WINDOW_WIDTH WINDOW_HEIGHT" (the window in the screen's logical pixels) and exits; without a
// screen it prints "1 WIDTH HEIGHT".
#include "WindowFit.h"

#include <QGuiApplication>
#include <QRegularExpression>
#include <QScreen>
#include <QTextStream>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    const QRegularExpressionMatch m =
        QRegularExpression(QStringLiteral("^(\\d+)x(\\d+)$")).match(args.value(1));
    QTextStream err(stderr);
    if (!m.hasMatch()) {
        err << "usage: demo-fit WIDTHxHEIGHT\n";
        return 2;
    }
    const QSize stage(m.captured(1).toInt(), m.captured(2).toInt());
    const QScreen *screen = QGuiApplication::primaryScreen();
    const WindowFit::Fit fit = WindowFit::fitStage(stage, screen ? screen->availableSize() : QSize());
    QTextStream(stdout) << QString::number(fit.zoom, 'f', 2) << ' ' << fit.window.width() << ' '
                        << fit.window.height() << '\n';
    return 0;
}
