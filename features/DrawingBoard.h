#pragma once

#include <QImage>
#include <QWidget>

// The shared canvas. What is drawn lives in an image of its own, so it
// survives being covered. Positions are twips (15 to a pixel) from the
// canvas's top-left corner.
class DrawingBoard : public QWidget {
    Q_OBJECT
public:
    explicit DrawingBoard(QWidget* parent = nullptr);

    // A solid one-pixel line in the colour of a Windows colour reference;
    // equal ends give a single dot. Only the pixels it touches are repainted.
    void drawSegment(float x1Twips, float y1Twips, float x2Twips, float y2Twips, qint32 colourRef);

    void clearBoard();

    QImage image() const;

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

private:
    void fitImage() const;

    mutable QImage m_image;
};
