#include "features/Fonts.h"

#include <QFile>
#include <QFontDatabase>
#include <QtEndian>

namespace {

// Wine's Tahoma as the window needs it. The files carry bitmap strikes at
// the window's sizes, and FreeType takes a strike's line metrics over the
// outlines' (13 px at 9.75 pt); at other sizes the face asks for its
// typographic metrics (USE_TYPO_METRICS), whose ascent is shorter still. Both
// leave the accents and dots of capitals ("É", "İ", "Å") above the line, where
// captions, panes and rows cut them off or never repaint them. Tahoma's own
// line is 2049 + 423 units of 2048 (16 px at 9.75 pt, what the window was laid
// out for), and the files' classic metrics say just that: so the strikes'
// tables are hidden and the flag cleared. Glyphs are drawn from the outlines
// either way.
QByteArray withClassicMetrics(QByteArray face)
{
    const auto at16 = [&face](qsizetype offset) {
        return qFromBigEndian<quint16>(face.constData() + offset);
    };
    const auto at32 = [&face](qsizetype offset) {
        return qFromBigEndian<quint32>(face.constData() + offset);
    };
    if (face.size() < 12)
        return face;
    const int tables = at16(4);
    for (int i = 0; i < tables && 12 + 16 * (i + 1) <= face.size(); ++i) {
        const qsizetype entry = 12 + 16 * i;
        const QByteArray tag = face.mid(entry, 4);
        if (tag == "EBLC" || tag == "EBDT" || tag == "EBSC") {
            face[entry] = 'x'; // an unknown table, which FreeType skips
        } else if (tag == "OS/2") {
            const qsizetype fsSelection = qsizetype(at32(entry + 8)) + 62;
            if (fsSelection + 2 <= face.size())
                face[fsSelection + 1] = char(quint8(face[fsSelection + 1]) & ~0x80); // USE_TYPO_METRICS
        }
    }
    return face;
}

} // namespace

void registerFonts()
{
    static bool done = false;
    if (done)
        return;
    done = true;

    // Registered from memory: Wine keeps them outside the folders fontconfig
    // scans, and they need their metrics mended.
    const char* const files[] = {
        "/usr/share/wine/fonts/tahoma.ttf",
        "/usr/share/wine/fonts/tahomabd.ttf",
    };
    bool tahoma = false;
    for (const char* file : files) {
        QFile face(QString::fromLatin1(file));
        if (face.open(QIODevice::ReadOnly))
            tahoma |= QFontDatabase::addApplicationFontFromData(withClassicMetrics(face.readAll())) >= 0;
    }
    // Emoji in names and chat lines: Tahoma has none, and the first face that
    // fontconfig offers for them is a sans with a few monochrome ones, so the
    // colour face comes first. Only behind a face that is there: a missing
    // family would make the emoji face the primary one.
    const QString emoji = QStringLiteral("Noto Color Emoji");
    if (tahoma)
        QFont::insertSubstitution(QStringLiteral("Tahoma"), emoji);
    QStringList palatino = {QStringLiteral("P052")};
    if (QFontDatabase::hasFamily(palatino.first()))
        palatino.append(emoji);
    QFont::insertSubstitutions(QStringLiteral("Palatino Linotype"), palatino);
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
