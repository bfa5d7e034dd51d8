#pragma once

#include <QLocale>
#include <QString>

namespace tolvane {

// The user's language: the program's own catalogue and Qt's (the standard
// buttons and dialogs), compiled in and installed with Qt respectively.
// English is the source: where no catalogue fits, the texts stay English.
namespace languages {

// The resource folder of the program's catalogues, tolvane_<language>.qm.
inline const QString kCatalogueFolder = QStringLiteral(":/i18n");

// Installs the catalogues for the locale's languages, in the order of its
// uiLanguages() (the desktop's: LANGUAGE, LC_ALL, LC_MESSAGES, LANG, as Qt
// reads them), in place of those an earlier call installed. Qt then lays the
// windows out in the direction the catalogue names. Returns the language of
// the program's catalogue in use ("en" for the source).
QString install(const QLocale& locale = QLocale::system());

// The languages the program has catalogues for, "de", "pt_BR" and so on.
QStringList available();

} // namespace languages
} // namespace tolvane
