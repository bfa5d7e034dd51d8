#pragma once

#include "features/SaveFile.h"

#include <QImage>
#include <QWidget>

// The shared canvas. What is drawn lives in an image of its own, so it
// survives being covered. Positions are twips (15 to a pixel) from the
// canvas's top-left corner; a pixel is a logical one, so on a scaled screen
// the board keeps a second image at the screen's pixel ratio and draws each
// stroke one logical pixel wide at full sharpness.
class DrawingBoard : public QWidget {
    Q_OBJECT
public:
    explicit DrawingBoard(QWidget* parent = nullptr);

    // A solid one-pixel line in the colour of a Windows colour reference;
    // equal ends give a single dot. Only the pixels it touches are repainted.
    void drawSegment(float x1Twips, float y1Twips, float x2Twips, float y2Twips, qint32 colourRef);

    void clearBoard();

    // What the screen shows: device pixels, with the screen's pixel ratio set.
    QImage image() const;

    // The board at its logical size (241 x 193), exactly as a screen at 1x
    // shows it: the form in which it travels as a whole picture.
    QImage boardPicture() const;
    void setBoardPicture(const QImage& picture);

    // The context menu's "Copy Picture": what the screen shows, to the clipboard.
    void copyPicture();
    // For "Save Picture As…", which the window adds to the menu: a PNG of
    // what the board shows, at its logical size or at the screen's scale, as
    // the user picks it in the dialog's filter; in the Pictures folder unless
    // the user picks another.
    SaveOffer pictureOffer() const;

signals:
    // button: the one pressed (1 left, 2 right, 4 middle).
    // shift: 1 Shift, 2 Ctrl, 4 Alt, added together.
    void mouseDown(int button, int shift, float xTwips, float yTwips);
    // buttons: every button held, added together as above.
    void mouseMove(int buttons, int shift, float xTwips, float yTwips);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;

private:
    void fitImages() const;

    // Logical pixels: the truth every copy shares.
    mutable QImage m_picture;
    // The same at the screen's pixel ratio; null while that ratio is 1.
    mutable QImage m_screen;
};
