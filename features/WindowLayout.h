#pragma once

#include <QRect>
#include <QString>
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

// The picture behind a dialog's controls ("Image1"): a little wider than the
// fixed-size dialog and reaching past its foot, under every control and
// letting the mouse through. Call once the dialog has its size.
QLabel* addDialogBackground(QWidget& dialog);

// A caption on a dialog's background: white Tahoma 9.75 pt, letting the mouse
// through to what lies under it.
QLabel* addDialogCaption(QWidget& dialog, const char* name, const QString& text);

// The dialog's OK (the default button) and Cancel, side by side at its right
// edge, their top at top twips.
std::pair<QPushButton*, QPushButton*> addOkCancel(QWidget& dialog, int top);
