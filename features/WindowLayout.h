#pragma once

#include <QRect>

class QLabel;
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
