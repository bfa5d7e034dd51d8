#include "features/SaveFile.h"

#include "features/TextPane.h"

#include <QCoreApplication>
#include <QDir>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>

QString proposedPath(int standardLocation, const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(standardLocation));
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

std::optional<QString> saveWhole(const QString& path, const QByteArray& data)
{
    // Not committed, the temporary file goes with the QSaveFile, at the end
    // of this function.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return file.errorString();
    // QSaveFile renames its file into place even when the last flush of its
    // buffer failed (a disk full halfway), so the flush comes first.
    errno = 0;
    if (file.write(data) != data.size() || !file.flush())
        return errno != 0 ? qt_error_string(errno) : file.errorString();
    if (!file.commit())
        return file.errorString();
    return std::nullopt;
}

SaveOffer transcriptOffer(const TextPane& pane)
{
    // The lines as they are once the user has chosen the file.
    return {QCoreApplication::translate("SaveTranscriptAction", "Save Transcript As"),
            //: The file name the save dialog proposes; keep ".txt".
            proposedPath(QStandardPaths::DocumentsLocation,
                         QCoreApplication::translate("SaveTranscriptAction", "Tolvane chat.txt")),
            //: A file type in the save dialog. Keep "(*.txt)".
            {QCoreApplication::translate("SaveTranscriptAction", "Text file (*.txt)")},
            [pane = QPointer<const TextPane>(&pane)](const QString&) {
                return pane ? transcriptFileText(pane->text()) : QByteArray();
            }};
}

QByteArray transcriptFileText(const QString& paneText)
{
    QString lines = paneText;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.toUtf8();
}
