#pragma once

#include <QObject>

class QWidget;

// Shift+F10 opens the context menu of the control with the focus, as the
// Menu key does (the platform turns that one into a context menu event
// itself), at the same place: the caret, or the middle of the control.
class ContextMenuKey : public QObject {
    Q_OBJECT
public:
    explicit ContextMenuKey(QWidget* window);

    static void openMenuOf(QWidget* control);
};
