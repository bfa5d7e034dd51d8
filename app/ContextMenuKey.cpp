/*
 * Turns a shortcut on the window into a keyboard context menu event, sent straight to the control
 * with the focus.
 */
#include "app/ContextMenuKey.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QShortcut>
#include <QWidget>

ContextMenuKey::ContextMenuKey(QWidget* window)
    : QObject(window)
{
    auto* key = new QShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F10), window);
    connect(key, &QShortcut::activated, this, [] { openMenuOf(QApplication::focusWidget()); });
}

void ContextMenuKey::openMenuOf(QWidget* control)
{
    if (!control || !control->isEnabled())
        return;
    // The cursor rectangle is in the control's own coordinates, so the global position has to be
    // mapped from it.
    const QPoint at = control->inputMethodQuery(Qt::ImCursorRectangle).toRect().center();
    QContextMenuEvent event(QContextMenuEvent::Keyboard, at, control->mapToGlobal(at),
                            QGuiApplication::keyboardModifiers());
    QApplication::sendEvent(control, &event);
}
