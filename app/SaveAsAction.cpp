#include "app/SaveAsAction.h"

#include "features/Dialogs.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QWidget>

QString shownFilter(const QString& filter)
{
    // Left alone, the brackets, the star and the dot take the direction of
    // the words around them, and an Arabic or Hebrew file type shows
    // "(png.*)". A left-to-right isolate opened before the bracket holds to
    // the end of the text: the dialog reads the patterns from a bracketed
    // list that ends the filter, so nothing may follow it.
    const qsizetype open = filter.lastIndexOf(u'(');
    if (open < 0 || !filter.endsWith(u')'))
        return filter;
    return filter.first(open) + QChar(0x2066) + filter.sliced(open);
}

SaveChoice askWithFileDialog(QWidget* parent, const QString& caption, const QString& proposed,
                             const QStringList& filters)
{
    QStringList shown;
    for (const QString& filter : filters)
        shown << shownFilter(filter);
    QString picked = shown.value(0);
    SaveChoice choice;
    choice.path = QFileDialog::getSaveFileName(parent, caption, proposed,
                                               shown.join(QStringLiteral(";;")), &picked);
    choice.filter = filters.value(qMax(0, shown.indexOf(picked)));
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
