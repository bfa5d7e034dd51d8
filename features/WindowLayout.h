#pragma once

#include <QRect>
#include <QString>
#include <Qt>
#include <utility>

class QLabel;
class QPushButton;
class QWidget;

// Places and sizes of the windows are kept in twips; 15 twips make a pixel.
inline QRect twips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0),
                 qRound(height / 15.0));
}

// The window flags of the program's own dialogs (Port Settings, the room
// password): a title bar with the caption alone, no system menu, no buttons.
Qt::WindowFlags dialogFlags();

// The picture behind a dialog's controls ("Image1"): reaching a little past
// the dialog's left and right edges and its foot, under every control and
// letting the mouse through. It follows the dialog's size, whenever that is set.
QLabel* addDialogBackground(QWidget& dialog);

// A caption on a dialog's background: white Tahoma 9.75 pt, letting the mouse
// through to what lies under it.
QLabel* addDialogCaption(QWidget& dialog, const char* name, const QString& text);

// Mirrors a window laid out by absolute position when its direction is right
// to left: each control's left edge goes to where its right edge would be seen
// from the other side (x' = width - x - w), so the controls trade sides as a
// right-to-left reader expects and the tab order, which follows the controls,
// runs the other way across the window. A control that keeps its own direction
// (the drawing board) moves with the rest but its content is not mirrored.
// Call once every control is in place and the window has its size; in a
// left-to-right window it does nothing.
void mirrorForDirection(QWidget& window);

// The dialog's OK (the default button) and Cancel, side by side at its right
// edge, their top at top twips.
std::pair<QPushButton*, QPushButton*> addOkCancel(QWidget& dialog, int top);

// Centres the window on its screen when it is first shown, before it is
// mapped, so it appears in place; later shows leave it where it was.
void centreOnFirstShow(QWidget& window);
