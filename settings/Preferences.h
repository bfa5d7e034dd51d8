#pragma once

#include <QString>
#include <QtGlobal>

namespace tolvane {

// The program settings. Each window owns one copy, so several rooms can live
// in one process (the tests rely on that).
struct Settings {
    qint32 lFirstLocalPort = 600;
    qint32 lFirstRemotePort = 700;
    qint16 iMaxConnections = 8;
    // A host sends each newcomer the room's recent talk.
    bool bShowEarlier = true;

    friend bool operator==(const Settings&, const Settings&) = default;
};

// "brisolo.ini" in the user's configuration folder
// (QStandardPaths::GenericConfigLocation, so XDG_CONFIG_HOME moves it).
QString defaultPreferencesPath();

// Reads the keys of section "Brisolo". A missing file, section or key, and a
// value that is empty, not a number or does not fit its type, give that key's
// default. "Show Earlier Lines" is on unless it reads as the number 0.
Settings GetPreferences(const QString& path);

// Replaces the values in section "Brisolo" and keeps every other line of
// the file. Written through a temporary file and a rename. Returns false when
// the file could not be written; callers ignore it, as the window must close.
bool WritePreferences(const QString& path, const Settings& settings);

} // namespace tolvane
