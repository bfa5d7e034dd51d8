#include "app/SaveAsAction.h"

#include "features/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QWidget>

SaveChoice askWithFileDialog(QWidget* parent, const QString& caption, const QString& proposed,
                             const QStringList& filters)
{
    SaveChoice choice;
    choice.filter = filters.value(0);
    choice.path = QFileDialog::getSaveFileName(parent, caption, proposed,
                                               filters.join(QStringLiteral(";;")), &choice.filter);
    return choice;
}

SaveAsAction::SaveAsAction(const QString& text, std::function<SaveOffer()> offer, QWidget* control)
    : QAction(text, control), m_offer(std::move(offer)), m_control(control)
{
    connect(this, &QAction::triggered, this, &SaveAsAction::save);
}

void SaveAsAction::save()
{
    const SaveOffer offer = m_offer();
    QWidget* window = m_control->window();
    const SaveChoice choice = askSavePath(window, offer.caption, offer.proposed, offer.filters);
    if (choice.path.isEmpty())
        return;
    const std::optional<QString> failure = saveWhole(choice.path, offer.data(choice.filter));
    if (!failure)
        return;
    // The path is the user's own text, shown as it is (the box takes plain text).
    openWindowModal(messageBox(window, QMessageBox::Warning,
                               QCoreApplication::translate("SaveFile", "Could not save %1:\n%2").arg(QDir::toNativeSeparators(choice.path), *failure),
                               QMessageBox::Ok));
}
