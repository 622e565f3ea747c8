/*
 * Renders a widget into a PNG named by the caller and returns its path.
 */
#include "support/paths.h"
#include "support/screenshot.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QString>
#include <QWidget>

QString SalvaTela(QWidget *widget, const QString &nome)
{
    const QString pasta = testpaths::ScreenshotDir();
    QDir().mkpath(pasta);
    // Polishing and pending events come first so the picture has the final style and layout.
    widget->ensurePolished();
    QApplication::processEvents();
    const QString arquivo = pasta + QLatin1Char('/') + nome + QStringLiteral(".png");
    widget->grab().save(arquivo);
    return arquivo;
}
