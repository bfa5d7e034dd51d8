#include "app/Languages.h"

#include <QCoreApplication>
#include <QDir>
#include <QGuiApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

namespace tolvane::languages {

namespace {

// Qt takes the layout direction from this entry of the installed catalogues:
// each catalogue says "LTR" or "RTL", so the program's own direction holds
// even where Qt's catalogue for the language is missing.
//: Write RTL for a right-to-left language (Arabic, Hebrew), LTR for any other.
[[maybe_unused]] const char* const kLayoutDirection =
    QT_TRANSLATE_NOOP("QGuiApplication", "QT_LAYOUT_DIRECTION");

QPointer<QTranslator> g_english;
QPointer<QTranslator> g_own;
QPointer<QTranslator> g_qt;

void drop(QPointer<QTranslator>& translator)
{
    if (translator) {
        QCoreApplication::removeTranslator(translator);
        delete translator;
    }
}

} // namespace

QString install(const QLocale& locale)
{
    drop(g_qt);
    drop(g_own);
    drop(g_english);

    // The English catalogue holds only what the source cannot say, the plural
    // forms ("1 new line"); it answers where the user's catalogue has no text.
    g_english = new QTranslator(qApp);
    if (g_english->load(QStringLiteral("tolvane_en"), kCatalogueFolder))
        QCoreApplication::installTranslator(g_english);

    QString language = QStringLiteral("en");
    g_own = new QTranslator(qApp);
    if (g_own->load(locale, QStringLiteral("tolvane"), QStringLiteral("_"), kCatalogueFolder)) {
        language = g_own->language();
        QCoreApplication::installTranslator(g_own);
    }
    // Qt's own texts only with a catalogue of ours, so that the window is in one
    // language: English where the program has no catalogue for the user's.
    if (language != QLatin1String("en")) {
        g_qt = new QTranslator(qApp);
        if (g_qt->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(g_qt);
    }
    // Installing tells the application only once its event loop runs.
    QGuiApplication::setLayoutDirection(Qt::LayoutDirectionAuto);
    return language;
}

QStringList available()
{
    QStringList found;
    const QStringList files = QDir(kCatalogueFolder).entryList({QStringLiteral("tolvane_*.qm")});
    for (const QString& file : files)
        found.append(file.sliced(8).chopped(3));
    return found;
}

} // namespace tolvane::languages
