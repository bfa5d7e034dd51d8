#include "features/Dialogs.h"

#include "features/AppTitle.h"

#include <QDialog>
#include <utility>

void openWindowModal(QDialog* dialog, QObject* context, std::function<void(int result)> answered)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    if (answered) {
        // Put away once, it is deleted then; the flag holds even if something
        // finishes it twice in the same turn.
        QObject::connect(dialog, &QDialog::finished, context ? context : dialog,
                         [answered = std::move(answered), given = false](int result) mutable {
                             if (!std::exchange(given, true))
                                 answered(result);
                         });
    }
    dialog->open();
}

QMessageBox* messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                        QMessageBox::StandardButtons buttons)
{
    auto* box = new QMessageBox(icon, appTitle(), text, buttons, parent);
    box->setTextFormat(Qt::PlainText);
    return box;
}
