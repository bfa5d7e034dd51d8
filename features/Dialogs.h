#pragma once

#include <QMessageBox>
#include <functional>

class QDialog;
class QObject;
class QWidget;

// Opens dialog window-modal over its parent and returns at once, without a
// nested event loop: a socket handler, or another dialog's own handler, opens
// it and is done. answered gets the dialog's result once it is put away (OK,
// Cancel, Esc, its close box, a minimise), exactly once, unless context (when
// given) is destroyed first. The dialog deletes itself once put away.
void openWindowModal(QDialog* dialog, QObject* context = nullptr,
                     std::function<void(int result)> answered = {});

// A message box of the program's own, not yet shown: the application's title,
// the icon, the text as plain text (a path or a name in it is shown as it is,
// never as markup) and the buttons. Open it with openWindowModal(); its
// result is the standard button clicked, or 0 when it was put away otherwise.
QMessageBox* messageBox(QWidget* parent, QMessageBox::Icon icon, const QString& text,
                        QMessageBox::StandardButtons buttons);
