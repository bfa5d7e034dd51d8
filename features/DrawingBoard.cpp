#include "features/DrawingBoard.h"

#include "features/Palette.h"

#include <QAction>
#include <QBuffer>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QGuiApplication>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QStandardPaths>
#include <QtMath>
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

// Logical pixels onto an image at a higher pixel ratio, each as a solid block.
void paintScaled(QImage& screen, const QImage& picture)
{
    screen.fill(kBackground);
    QPainter(&screen).drawImage(QRectF(QPointF(0, 0), QSizeF(picture.size())), picture);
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
    // A stroke keeps its coordinates on the wire and on every screen: the
    // board is never mirrored, whatever the language's direction.
    setLayoutDirection(Qt::LeftToRight);

    //: The board's context menu.
    auto* copy = new QAction(tr("&Copy Picture"), this);
    copy->setObjectName(QStringLiteral("copyPicture"));
    connect(copy, &QAction::triggered, this, &DrawingBoard::copyPicture);
    addAction(copy);
}

void DrawingBoard::copyPicture()
{
    QGuiApplication::clipboard()->setImage(image());
}

SaveOffer DrawingBoard::pictureOffer() const
{
    const QImage logical = boardPicture();
    const QImage screen = image();
    const QString logicalFilter =
        //: A file type in the save dialog; %1 x %2 is the picture's size in pixels. Keep "(*.png)".
        tr("PNG image, %1 \u00d7 %2 (*.png)").arg(logical.width()).arg(logical.height());
    //: A file type in the save dialog; %1 x %2 is the picture's size in pixels. Keep "(*.png)".
    const QString screenFilter = tr("PNG image at screen scale, %1 \u00d7 %2 (*.png)")
                                     .arg(screen.width())
                                     .arg(screen.height());
    QStringList filters{logicalFilter};
    // On a screen at 100 % both are the same picture.
    if (screen.size() != logical.size())
        filters << screenFilter;
    // The board as it was when the user asked.
    return {tr("Save Picture As"),
            //: The file name the save dialog proposes; keep ".png".
            proposedPath(QStandardPaths::PicturesLocation, tr("Tolvane drawing.png")),
            filters, [logical, screen, screenFilter](const QString& filter) {
                QByteArray png;
                QBuffer buffer(&png);
                buffer.open(QIODevice::WriteOnly);
                (filter == screenFilter ? screen : logical).save(&buffer, "PNG");
                return png;
            }};
}

void DrawingBoard::contextMenuEvent(QContextMenuEvent* event)
{
    auto* menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // The board keeps left to right for its strokes; its menu is the window's.
    menu->setLayoutDirection(window()->layoutDirection());
    menu->addActions(actions());
    menu->popup(event->globalPos());
}

QImage DrawingBoard::image() const
{
    fitImages();
    return m_screen.isNull() ? m_picture : m_screen;
}

QImage DrawingBoard::boardPicture() const
{
    fitImages();
    return m_picture;
}

void DrawingBoard::setBoardPicture(const QImage& picture)
{
    fitImages();
    m_picture.fill(kBackground);
    QPainter(&m_picture).drawImage(0, 0, picture);
    if (!m_screen.isNull())
        paintScaled(m_screen, m_picture);
    update();
}

void DrawingBoard::drawSegment(float x1Twips, float y1Twips, float x2Twips, float y2Twips,
                               qint32 colourRef)
{
    const QPoint a(toPixel(x1Twips), toPixel(y1Twips));
    const QPoint b(toPixel(x2Twips), toPixel(y2Twips));
    const QColor colour = colourFromRef(colourRef);
    fitImages();
    const QPen pen(colour, 0); // cosmetic: one pixel
    QPainter p(&m_picture);
    p.setPen(pen);
    if (a == b)
        p.drawPoint(a);
    else
        p.drawLine(a, b);
    p.end();
    if (!m_screen.isNull()) {
        // One logical pixel wide through the pixels' centres, square ends so
        // the end pixels are covered; no antialiasing, so it stays sharp.
        QPainter s(&m_screen);
        if (a == b) {
            s.fillRect(QRectF(a, QSizeF(1, 1)), colour);
        } else {
            s.setPen(QPen(colour, 1.0, Qt::SolidLine, Qt::SquareCap));
            const QPointF centre(0.5, 0.5);
            s.drawLine(QPointF(a) + centre, QPointF(b) + centre);
        }
    }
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
    fitImages();
    m_picture.fill(kBackground);
    if (!m_screen.isNull())
        m_screen.fill(kBackground);
    update();
}

void DrawingBoard::paintEvent(QPaintEvent* event)
{
    fitImages();
    QPainter p(this);
    const QRect r = event->rect();
    if (m_screen.isNull()) {
        p.drawImage(r, m_picture, r);
        return;
    }
    const qreal ratio = m_screen.devicePixelRatio();
    p.drawImage(QRectF(r), m_screen,
                QRectF(r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio));
}

void DrawingBoard::resizeEvent(QResizeEvent*)
{
    fitImages();
}

void DrawingBoard::fitImages() const
{
    // A hidden widget gets its resize event only when shown, but may be drawn
    // on before that: follow size() whenever it is needed. The pixel ratio
    // changes when the window moves to a screen of another scale.
    if (m_picture.size() != size()) {
        QImage grown(size(), QImage::Format_RGB32);
        grown.fill(kBackground);
        if (!m_picture.isNull())
            QPainter(&grown).drawImage(0, 0, m_picture);
        m_picture = grown;
        m_screen = QImage();
    }
    const qreal ratio = devicePixelRatioF();
    if (ratio == 1.0) {
        m_screen = QImage();
        return;
    }
    const QSize device(qCeil(width() * ratio), qCeil(height() * ratio));
    if (m_screen.size() == device && m_screen.devicePixelRatio() == ratio)
        return;
    // What was drawn before comes over from the logical picture, block by block.
    m_screen = QImage(device, QImage::Format_RGB32);
    m_screen.setDevicePixelRatio(ratio);
    paintScaled(m_screen, m_picture);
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
