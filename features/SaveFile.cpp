#include "features/SaveFile.h"

#include "features/TextPane.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>
#include <QSaveFile>
#include <QStandardPaths>
#include <cerrno>

SaveChoice askWithFileDialog(QWidget* parent, const QString& caption, const QString& proposed,
                             const QStringList& filters)
{
    SaveChoice choice;
    choice.filter = filters.value(0);
    choice.path = QFileDialog::getSaveFileName(parent, caption, proposed,
                                               filters.join(QStringLiteral(";;")), &choice.filter);
    return choice;
}

QString proposedPath(int standardLocation, const QString& name)
{
    QString folder = QStandardPaths::writableLocation(QStandardPaths::StandardLocation(standardLocation));
    if (folder.isEmpty())
        folder = QDir::homePath();
    return QDir(folder).filePath(name);
}

bool saveWhole(QWidget* parent, const QString& path, const QByteArray& data)
{
    QSaveFile file(path);
    QString reason;
    if (!file.open(QIODevice::WriteOnly)) {
        reason = file.errorString();
    } else {
        // QSaveFile renames its file into place even when the last flush of
        // its buffer failed (a disk full halfway), so the flush comes first.
        errno = 0;
        if (file.write(data) != data.size() || !file.flush())
            reason = errno != 0 ? qt_error_string(errno) : file.errorString();
        else if (!file.commit())
            reason = file.errorString();
        else
            return true;
    }
    // Not committed: the temporary file goes with the QSaveFile.
    // The path is the user's own text: shown as it is, never as markup.
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Tolvane"),
                    //: %1 is the file, %2 the system's reason.
                    QCoreApplication::translate("SaveFile", "Could not save %1:\n%2")
                        .arg(QDir::toNativeSeparators(path), reason),
                    QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
    return false;
}

SaveTranscriptAction::SaveTranscriptAction(TextPane* pane)
    //: The chat transcript's context menu.
    : QAction(tr("&Save Transcript As\u2026"), pane), m_pane(pane)
{
    setObjectName(QStringLiteral("saveTranscript"));
    connect(this, &QAction::triggered, this, &SaveTranscriptAction::save);
}

QByteArray SaveTranscriptAction::fileText(const QString& paneText)
{
    QString lines = paneText;
    lines.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    lines.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return lines.toUtf8();
}

void SaveTranscriptAction::save()
{
    const SaveChoice choice =
        askSavePath(m_pane->window(), tr("Save Transcript As"),
                    //: The file name the save dialog proposes; keep ".txt".
                    proposedPath(QStandardPaths::DocumentsLocation, tr("Tolvane chat.txt")),
                    //: A file type in the save dialog. Keep "(*.txt)".
                    {tr("Text file (*.txt)")});
    if (!choice.path.isEmpty())
        saveWhole(m_pane->window(), choice.path, fileText(m_pane->text()));
}
