// The window and the drawing board on a scaled screen. CTest runs this at 1x
// and again with QT_SCALE_FACTOR 1.5 and 2.

#include "features/Fonts.h"
#include "app/frmMain.h"
#include "features/DrawingBoard.h"

#include <QSet>
#include <QTest>
#include <QtMath>
#include <algorithm>

namespace {

qreal expectedRatio()
{
    bool ok = false;
    const qreal scale = qEnvironmentVariable("QT_SCALE_FACTOR").toDouble(&ok);
    return ok ? scale : 1.0;
}

struct Segment {
    int x1, y1, x2, y2; // logical pixels
    qint32 colourRef;
    bool straight; // horizontal, vertical or a dot
};

// One segment of each kind, each in its own colour; none crosses another.
const Segment kSegments[] = {
    {5, 10, 100, 10, 255, true},            // red, to the right
    {120, 12, 30, 12, 8421504, true},       // grey, to the left (a second row)
    {200, 5, 200, 90, 16711680, true},      // blue, downwards
    {160, 150, 10, 30, 32768, false},       // dark green, up and left, steep-ish
    {20, 120, 140, 180, 16512, false},      // brown, shallow
    {230, 180, 230, 180, 16711935, true},   // magenta dot
    {150, 20, 190, 60, 128, false},         // dark red, 45 degrees
};

QColor colourOf(qint32 ref)
{
    return QColor(ref & 0xFF, (ref >> 8) & 0xFF, (ref >> 16) & 0xFF);
}

void drawAll(DrawingBoard& board)
{
    for (const Segment& s : kSegments)
        board.drawSegment(s.x1 * 15.0f, s.y1 * 15.0f, s.x2 * 15.0f, s.y2 * 15.0f, s.colourRef);
}

// The logical pixels in the colour of a segment, as the screen image covers them.
QSet<QPoint> logicalCover(const QImage& screen, const QColor& colour, qreal ratio)
{
    QSet<QPoint> cover;
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            if (screen.pixelColor(x, y) == colour)
                cover.insert(QPoint(qFloor(x / ratio), qFloor(y / ratio)));
    return cover;
}

QSet<QPoint> pixelsIn(const QImage& picture, const QColor& colour)
{
    QSet<QPoint> set;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y) == colour)
                set.insert(QPoint(x, y));
    return set;
}

} // namespace

class ScalingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { registerFonts(); }
    void boardKeepsItsPictureAtTheScreensRatio();
    void strokesAreSharpAndInTheirLogicalPlace();
    void screenShowsTheImage();
    void pictureTravelsAtLogicalSize();
};

void ScalingTest::boardKeepsItsPictureAtTheScreensRatio()
{
    const qreal ratio = expectedRatio();
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.devicePixelRatioF(), ratio);
    QCOMPARE(w.size(), QSize(700, 523)); // the window scales as a whole
    const QImage screen = w.picDraw->image();
    QCOMPARE(screen.devicePixelRatio(), ratio);
    QCOMPARE(screen.size(), QSize(qCeil(241 * ratio), qCeil(193 * ratio)));
    QCOMPARE(w.picDraw->boardPicture().size(), QSize(241, 193));
}

void ScalingTest::strokesAreSharpAndInTheirLogicalPlace()
{
    const qreal ratio = expectedRatio();
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    DrawingBoard& board = *w.picDraw;
    drawAll(board);
    const QImage screen = board.image();
    const QImage picture = board.boardPicture();

    // Sharp: no pixel is a blend of a stroke and the white board.
    QSet<QRgb> allowed = {QColor(Qt::white).rgb()};
    for (const Segment& s : kSegments)
        allowed.insert(colourOf(s.colourRef).rgb());
    for (int y = 0; y < screen.height(); ++y)
        for (int x = 0; x < screen.width(); ++x)
            QVERIFY2(allowed.contains(screen.pixel(x, y)),
                     qPrintable(QStringLiteral("blended pixel at %1,%2").arg(x).arg(y)));

    // One logical pixel wide: a horizontal stroke is as thick as a logical
    // pixel is tall on this screen.
    int thickness = 0;
    const int column = qFloor(50.5 * ratio);
    for (int y = 0; y < screen.height(); ++y)
        thickness += screen.pixelColor(column, y) == QColor(255, 0, 0);
    QVERIFY2(thickness >= qFloor(ratio) && thickness <= qCeil(ratio),
             qPrintable(QString::number(thickness)));

    // Where a 1x screen shows each stroke, this one shows it too: exactly for
    // straight ones, within a pixel's reach for slanted ones.
    for (const Segment& s : kSegments) {
        const QColor colour = colourOf(s.colourRef);
        const QSet<QPoint> onScreen = logicalCover(screen, colour, ratio);
        const QSet<QPoint> logical = pixelsIn(picture, colour);
        QVERIFY(!logical.isEmpty());
        if (s.straight) {
            QCOMPARE(onScreen, logical);
            continue;
        }
        auto near = [](const QSet<QPoint>& set, QPoint p) {
            for (int dy = -1; dy <= 1; ++dy)
                for (int dx = -1; dx <= 1; ++dx)
                    if (set.contains(p + QPoint(dx, dy)))
                        return true;
            return false;
        };
        for (const QPoint& p : onScreen)
            QVERIFY2(near(logical, p), qPrintable(QStringLiteral("stray %1,%2").arg(p.x()).arg(p.y())));
        for (const QPoint& p : logical)
            QVERIFY2(onScreen.contains(p) || near(onScreen, p),
                     qPrintable(QStringLiteral("gap %1,%2").arg(p.x()).arg(p.y())));
    }
}

void ScalingTest::screenShowsTheImage()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    drawAll(*w.picDraw);
    QImage shown = w.picDraw->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage image = w.picDraw->image();
    QCOMPARE(shown.size(), image.size());
    shown.setDevicePixelRatio(image.devicePixelRatio());
    QVERIFY(shown == image);
}

void ScalingTest::pictureTravelsAtLogicalSize()
{
    frmMain from;
    frmMain to;
    from.show();
    to.show();
    QVERIFY(QTest::qWaitForWindowExposed(&from) && QTest::qWaitForWindowExposed(&to));
    to.picDraw->drawSegment(0, 0, 3600, 2880, 0); // replaced below
    drawAll(*from.picDraw);
    to.picDraw->setBoardPicture(from.picDraw->boardPicture());
    QVERIFY(to.picDraw->boardPicture() == from.picDraw->boardPicture());
    // Straight strokes arrive in their logical places on this screen too.
    const qreal ratio = expectedRatio();
    for (const Segment& s : kSegments) {
        if (!s.straight)
            continue;
        const QColor colour = colourOf(s.colourRef);
        QCOMPARE(logicalCover(to.picDraw->image(), colour, ratio),
                 pixelsIn(from.picDraw->boardPicture(), colour));
    }
    QCOMPARE(logicalCover(to.picDraw->image(), QColor(0, 0, 0), ratio), QSet<QPoint>());
}

QTEST_MAIN(ScalingTest)
#include "tst_scaling.moc"
