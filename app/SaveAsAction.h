#pragma once

#include "features/SaveFile.h"

#include <QAction>
#include <functional>

class QWidget;

// A file type as a file dialog shows it: its patterns at the end, "(*.png)",
// read left to right in a right-to-left window too.
QString shownFilter(const QString& filter);

// Asks where to save, starting at the proposed file. The program asks with the
// file dialog; tests put their own answer in its place.
using AskSavePath = std::function<SaveChoice(QWidget* parent, const QString& caption,
                                             const QString& proposed, const QStringList& filters)>;
SaveChoice askWithFileDialog(QWidget* parent, const QString& caption, const QString& proposed,
                             const QStringList& filters);

// A "Save … As" command of a control's context menu: asks for the file over
// the control's window, writes what the feature offers, and says in a
// message box why a save failed.
class SaveAsAction : public QAction {
    Q_OBJECT
public:
    SaveAsAction(const QString& text, std::function<SaveOffer()> offer, QWidget* control);

    AskSavePath askSavePath = askWithFileDialog;

private:
    void save();

    std::function<SaveOffer()> m_offer;
    QWidget* m_control;
};
