#include "settings/Preferences.h"

#include "protocol/NumberText.h"
#include "settings/ProfileFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

namespace tolvane {

namespace {

constexpr QByteArrayView kSection = "Brisolo";
constexpr QByteArrayView kFirstLocalPortKey = "First Local Port";
constexpr QByteArrayView kFirstRemotePortKey = "First Remote Port";
constexpr QByteArrayView kMaxConnectionsKey = "Maximum Connections";
constexpr QByteArrayView kShowEarlierKey = "Show Earlier Lines";

// A stored value is read through a field this many characters wide; a longer
// value counts with its first characters only.
constexpr qsizetype kValueWidth = 5;

// The stored value of key, or fallback when the key is missing, empty, not a
// number or too large for its type. The three keys fall back independently.
qint32 readSetting(const ProfileFile& profile, QByteArrayView key, IntWidth width, qint32 fallback)
{
    const std::optional<QString> text = profile.value(kSection, key);
    if (!text)
        return fallback;
    return parseNumber(QStringView(*text).left(kValueWidth), width).value_or(fallback);
}

} // namespace

QString defaultPreferencesPath()
{
    const QString folder = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString name = QStringLiteral("brisolo.ini");
    return folder.isEmpty() ? name : QDir(folder).filePath(name);
}

Settings GetPreferences(const QString& path)
{
    const Settings defaults;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return defaults;
    const ProfileFile profile(file.readAll());

    Settings settings;
    settings.lFirstLocalPort =
        readSetting(profile, kFirstLocalPortKey, IntWidth::Bits32, defaults.lFirstLocalPort);
    settings.lFirstRemotePort =
        readSetting(profile, kFirstRemotePortKey, IntWidth::Bits32, defaults.lFirstRemotePort);
    settings.iMaxConnections = qint16(
        readSetting(profile, kMaxConnectionsKey, IntWidth::Bits16, defaults.iMaxConnections));
    settings.bShowEarlier =
        readSetting(profile, kShowEarlierKey, IntWidth::Bits32, defaults.bShowEarlier ? 1 : 0) != 0;
    return settings;
}

bool WritePreferences(const QString& path, const Settings& settings)
{
    QByteArray contents;
    QFile existing(path);
    if (existing.exists()) {
        // A file we cannot read is left alone rather than replaced by one
        // that would lose whatever else it holds.
        if (!existing.open(QIODevice::ReadOnly))
            return false;
        contents = existing.readAll();
        if (existing.error() != QFileDevice::NoError)
            return false;
        existing.close();
    }

    ProfileFile profile(contents);
    profile.setValue(kSection, kFirstLocalPortKey, decimalText(settings.lFirstLocalPort));
    profile.setValue(kSection, kFirstRemotePortKey, decimalText(settings.lFirstRemotePort));
    profile.setValue(kSection, kMaxConnectionsKey, decimalText(settings.iMaxConnections));
    profile.setValue(kSection, kShowEarlierKey, decimalText(settings.bShowEarlier ? 1 : 0));

    if (!QDir().mkpath(QFileInfo(path).absolutePath()))
        return false;
    // The new contents go to a temporary file that replaces the old one only
    // once completely written, so a crash or a full disk keeps the old file.
    // QSaveFile renames its file into place even when the last flush of its
    // buffer failed, so the flush comes first.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = profile.toBytes();
    if (file.write(bytes) != bytes.size() || !file.flush())
        return false;
    return file.commit();
}

} // namespace tolvane
