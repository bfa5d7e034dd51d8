#include "features/DrawingBoard.h"

#include "features/Palette.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <algorithm>
#include <cmath>

namespace {

constexpr float kTwipsPerPixel = 15.0f;
const QColor kBackground(255, 255, 255);

// Nearest pixel; far-off positions are clamped so the arithmetic stays in range
// (a line towards them still crosses the canvas in the right direction).
int toPixel(float twips)
{
    const double px = std::floor(double(twips) / kTwipsPerPixel + 0.5);
    if (!(px > -1e6))
        return -1000000;
    if (px > 1e6)
        return 1000000;
    return int(px);
}

int buttonCode(Qt::MouseButton button)
{
    switch (button) {
    case Qt::LeftButton: return 1;
    case Qt::RightButton: return 2;
    case Qt::MiddleButton: return 4;
    default: return 0;
    }
}

int buttonsCode(Qt::MouseButtons buttons)
{
    return (buttons & Qt::LeftButton ? 1 : 0) | (buttons & Qt::RightButton ? 2 : 0)
        | (buttons & Qt::MiddleButton ? 4 : 0);
}

int shiftCode(Qt::KeyboardModifiers mods)
{
    return (mods & Qt::ShiftModifier ? 1 : 0) | (mods & Qt::ControlModifier ? 2 : 0)
        | (mods & Qt::AltModifier ? 4 : 0);
}

} // namespace

DrawingBoard::DrawingBoard(QWidget* parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_OpaquePaintEvent);
    setAttribute(Qt::WA_StaticContents);
    // Reached with Tab like the other controls; a click must not pull the
    // focus out of the message box.
    setFocusPolicy(Qt::TabFocus);
    setCursor(QCursor(QPixmap(QStringLiteral(":/assets/pencil.png")), 2, 3));
}

QImage DrawingBoard::image() const
{
    fitImage();
    return m_image;
}

void DrawingBoard::drawSegment(float x1Twips, float y1Twips, float x2Twips, float y2Twips,
                               qint32 colourRef)
{
    const QPoint a(toPixel(x1Twips), toPixel(y1Twips));
    const QPoint b(toPixel(x2Twips), toPixel(y2Twips));
    fitImage();
    const QPen pen(colourFromRef(colourRef), 0); // cosmetic: one pixel at any scale
    QPainter p(&m_image);
    p.setPen(pen);
    if (a == b)
        p.drawPoint(a);
    else
        p.drawLine(a, b);
    p.end();
    // Every pixel from the one end to the other, whichever way the segment
    // runs (QRect(a, b).normalized() drops a pixel on each swapped side), and
    // what a pen wider than one pixel adds around them.
    const int pad = int(std::ceil((std::max(pen.widthF(), 1.0) - 1.0) / 2.0));
    const QRect box(QPoint(std::min(a.x(), b.x()), std::min(a.y(), b.y())),
                    QPoint(std::max(a.x(), b.x()), std::max(a.y(), b.y())));
    update(box.adjusted(-pad, -pad, pad, pad).intersected(rect()));
}

void DrawingBoard::clearBoard()
{
    fitImage();
    m_image.fill(kBackground);
    update();
}

void DrawingBoard::paintEvent(QPaintEvent* event)
{
    fitImage();
    QPainter p(this);
    p.drawImage(event->rect(), m_image, event->rect());
}

void DrawingBoard::resizeEvent(QResizeEvent*)
{
    fitImage();
}

void DrawingBoard::fitImage() const
{
    // A hidden widget gets its resize event only when shown, but may be drawn
    // on before that: follow size() whenever it is needed.
    if (m_image.size() == size())
        return;
    QImage grown(size(), QImage::Format_RGB32);
    grown.fill(kBackground);
    if (!m_image.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, m_image);
    }
    m_image = grown;
}

void DrawingBoard::mousePressEvent(QMouseEvent* event)
{
    const int button = buttonCode(event->button());
    if (button == 0)
        return;
    const QPointF pos = event->position();
    emit mouseDown(button, shiftCode(event->modifiers()), float(pos.x() * kTwipsPerPixel),
                   float(pos.y() * kTwipsPerPixel));
}

void DrawingBoard::mouseMoveEvent(QMouseEvent* event)
{
    const int buttons = buttonsCode(event->buttons());
    if (buttons == 0)
        return;
    const QPointF pos = event->position();
    emit mouseMove(buttons, shiftCode(event->modifiers()), float(pos.x() * kTwipsPerPixel),
                   float(pos.y() * kTwipsPerPixel));
}
