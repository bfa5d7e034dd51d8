#pragma once

#include <QAction>
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;
class TextPane;

// Where the user chose to save: the file and the filter picked in the dialog;
// an empty path when the dialog was cancelled.
struct SaveChoice {
    QString path;
    QString filter;
};

// Asks where to save, starting at the proposed file. The program asks with the
// native file dialog; tests put their own answer in its place.
using AskSavePath = std::function<SaveChoice(QWidget* parent, const QString& caption,
                                             const QString& proposed, const QStringList& filters)>;
SaveChoice askWithFileDialog(QWidget* parent, const QString& caption, const QString& proposed,
                             const QStringList& filters);

// The proposed file: the name in the given standard folder (home where there is none).
QString proposedPath(int standardLocation, const QString& name);

// Writes the data as the whole file, or nothing: it goes to a temporary file
// beside it that is renamed over the path at the end, so a write that fails
// (a full disk, no permission) leaves a file already there as it was. A
// failure is told in a message box over parent. True when the file was written.
bool saveWhole(QWidget* parent, const QString& path, const QByteArray& data);

// "Save Transcript As…" for a pane's context menu: the pane's lines as it
// shows them, one per line, in a UTF-8 text file.
class SaveTranscriptAction : public QAction {
    Q_OBJECT
public:
    explicit SaveTranscriptAction(TextPane* pane);

    AskSavePath askSavePath = askWithFileDialog;

    // The file for a pane's text (CR LF line ends): each CR LF, and a lone CR
    // or LF, ends a line, as on the screen.
    static QByteArray fileText(const QString& paneText);

private:
    void save();

    TextPane* m_pane;
};
