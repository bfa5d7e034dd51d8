#include "features/Fonts.h"

#include <QFile>
#include <QFontDatabase>

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    const char* const files[] = {
        "/usr/share/wine/fonts/tahoma.ttf",
        "/usr/share/wine/fonts/tahomabd.ttf",
    };
    for (const char* file : files) {
        if (QFile::exists(QString::fromLatin1(file)))
            QFontDatabase::addApplicationFont(QString::fromLatin1(file));
    }
    QFont::insertSubstitution(QStringLiteral("Palatino Linotype"), QStringLiteral("P052"));
}

QFont windowFont(const QString& family, qreal pointSize, bool bold)
{
    // The window is laid out in pixels of a 96 dpi screen (15 twips each), so
    // the type is sized in those pixels too and keeps fitting its controls
    // whatever dpi the display reports.
    QFont font(family);
    font.setPixelSize(qRound(pointSize * 96.0 / 72.0));
    font.setBold(bold);
    return font;
}

QFont controlFont()
{
    return windowFont(QStringLiteral("Tahoma"), 8.25);
}
