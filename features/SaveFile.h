#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

class TextPane;

// Where the user chose to save: the file and the filter picked in the dialog;
// an empty path when the dialog was cancelled.
struct SaveChoice {
    QString path;
    QString filter;
};

// What a "Save … As" command offers the user: the dialog's caption, the file
// it proposes, the file types to pick from, and the file's bytes for the type
// picked. The window asks and reports; the feature only makes the bytes.
struct SaveOffer {
    QString caption;
    QString proposed;
    QStringList filters;
    std::function<QByteArray(const QString& filter)> data;
};

// The proposed file: the name in the given standard folder (home where there is none).
QString proposedPath(int standardLocation, const QString& name);

// Writes the data as the whole file, or nothing: it goes to a temporary file
// beside it that is renamed over the path at the end, so a write that fails
// (a full disk, no permission) leaves a file already there as it was. Nothing
// on failure but the reason: the temporary file is gone by the time it
// returns, so the space it took is free while the user reads why.
std::optional<QString> saveWhole(const QString& path, const QByteArray& data);

// "Save Transcript As…": the pane's lines as it shows them, one per line, in
// a UTF-8 text file.
SaveOffer transcriptOffer(const TextPane& pane);

// The file for a pane's text (CR LF line ends): each CR LF, and a lone CR or
// LF, ends a line, as on the screen.
QByteArray transcriptFileText(const QString& paneText);
