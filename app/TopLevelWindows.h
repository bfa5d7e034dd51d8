#pragma once

#include <QObject>

class QWidget;

// Rules that hold for every top-level window the program opens, the main
// window, its dialogs and message boxes alike, applied from one place: an
// event filter on the application.
//
// - A dialog offers no minimise or maximise button where the window system
//   follows the window's hints.
// - A window of fixed size survives a title bar's maximise anyway. Qt's own
//   title bar on Wayland draws minimise and maximise on every window whatever
//   its hints; a compositor such as Weston then sends the maximised size and
//   ends the connection if the window does not take exactly that size. So the
//   window gives way for a moment, asks to be restored at once, and takes its
//   fixed size back when the restore arrives.
// - A modal dialog that is minimised all the same is put away as Esc would:
//   out of sight it would leave the windows it blocks with nothing to click.
// - Every window of the program's own marks its focused control with a
//   FocusMark ring; Qt's own dialogs and message boxes mark it themselves.
// - When a dialog ends, the keyboard goes back to the window it belonged to.
class TopLevelWindows : public QObject {
    Q_OBJECT
public:
    // Installs the rules on the application; calling again does nothing.
    static void install();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    explicit TopLevelWindows(QObject* parent);

    void polish(QWidget* window);
    void shown(QWidget* window);
    void stateChanged(QWidget* window);
};
