// The window and the drawing board on a scaled screen. CTest runs this at 1x
// and again with QT_SCALE_FACTOR 1.5 and 2.

#include "features/Fonts.h"
#include "app/FocusMark.h"
#include "app/TopLevelWindows.h"
#include "app/frmMain.h"
#include "features/DrawingBoard.h"
#include "features/PeerText.h"

#include <QDialog>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QVBoxLayout>
#include <QPainter>
#include <QSet>
#include <QStringListModel>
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

bool isInk(const QColor& pixel, const QColor& background)
{
    return qAbs(pixel.red() - background.red()) > 40 || qAbs(pixel.green() - background.green()) > 40
        || qAbs(pixel.blue() - background.blue()) > 40;
}

// Device pixel rows a text covers with ink when painted with nothing to cut it.
int inkRows(const QString& text, const QFont& font, qreal ratio)
{
    QImage canvas(QSize(400, 80) * ratio, QImage::Format_RGB32);
    canvas.setDevicePixelRatio(ratio);
    canvas.fill(Qt::white);
    {
        QPainter p(&canvas);
        p.setFont(font);
        p.setPen(Qt::black);
        p.drawText(QPointF(4, 40), text);
    }
    int rows = 0;
    for (int y = 0; y < canvas.height(); ++y) {
        bool ink = false;
        for (int x = 0; x < canvas.width() && !ink; ++x)
            ink = isInk(canvas.pixelColor(x, y), Qt::white);
        rows += ink;
    }
    return rows;
}

} // namespace

class ScalingTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        registerFonts();
        TopLevelWindows::install(); // as start-up does
    }
    void boardKeepsItsPictureAtTheScreensRatio();
    void strokesAreSharpAndInTheirLogicalPlace();
    void screenShowsTheImage();
    void pictureTravelsAtLogicalSize();
    void rosterRowsHoldTheirGlyphs();
    void focusRingFollowsItsControl();
};

namespace {

// A dialog of the program's own kind (not one of Qt's), laid out, so it grows
// when maximised.
class GrowingDialog : public QDialog {
public:
    GrowingDialog()
    {
        auto* layout = new QVBoxLayout(this);
        box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("box"));
        button = new QPushButton(QStringLiteral("OK"), this);
        button->setObjectName(QStringLiteral("button"));
        layout->addWidget(box);
        layout->addStretch();
        layout->addWidget(button);
        resize(200, 120);
    }
    QLineEdit* box = nullptr;
    QPushButton* button = nullptr;
};

// The ring lies kGap outside the control, and the screen shows it there: white
// outside, black inside, at the screen's scale.
QString ringProblem(QWidget* window, QWidget* control)
{
    const auto* mark = window->findChild<FocusMark*>(QString(), Qt::FindDirectChildrenOnly);
    if (!mark || !mark->isVisible())
        return QStringLiteral("no ring");
    const QRect place(control->mapTo(window, QPoint(0, 0)), control->size());
    const int g = FocusMark::kGap;
    if (mark->geometry() != place.adjusted(-g, -g, g, g))
        return QStringLiteral("ring at %1,%2 %3x%4 around %5,%6 %7x%8")
            .arg(mark->x()).arg(mark->y()).arg(mark->width()).arg(mark->height())
            .arg(place.x()).arg(place.y()).arg(place.width()).arg(place.height());
    const QImage image = window->grab().toImage();
    const qreal ratio = image.devicePixelRatio();
    const QPoint white(place.center().x(), place.top() - g);
    const QPoint black(place.center().x(), place.top() - g + 1);
    // The middle of each logical pixel, in device pixels.
    const auto at = [ratio](QPoint p) {
        const QPointF d = (QPointF(p) + QPointF(0.5, 0.5)) * ratio;
        return QPoint(qFloor(d.x()), qFloor(d.y()));
    };
    if (image.pixelColor(at(white)) != QColor(Qt::white) || image.pixelColor(at(black)) != QColor(Qt::black))
        return QStringLiteral("the ring is not drawn where it lies");
    return QString();
}

} // namespace

// The ring follows the focused control when the control moves or changes
// size and when its window grows (maximised), at every scale CTest runs this at.
void ScalingTest::focusRingFollowsItsControl()
{
    GrowingDialog d;
    d.show();
    QVERIFY(QTest::qWaitForWindowExposed(&d));
    d.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&d));
    d.box->setFocus();
    QTRY_VERIFY(d.box->hasFocus());
    QString problem = ringProblem(&d, d.box);
    QVERIFY2(problem.isEmpty(), qPrintable(problem));

    // The window grows, as maximised: the layout moves and widens the box.
    const QRect before = d.box->geometry();
    d.showMaximized();
    QTRY_VERIFY(d.box->geometry() != before);
    QTRY_VERIFY2((problem = ringProblem(&d, d.box)).isEmpty(), qPrintable(problem));
    d.showNormal();
    QTRY_VERIFY(d.box->geometry() == before);
    QTRY_VERIFY2((problem = ringProblem(&d, d.box)).isEmpty(), qPrintable(problem));

    // The focus moves on, and the control it left no longer takes the ring along.
    d.button->setFocus();
    QTRY_VERIFY(d.button->hasFocus());
    d.box->move(d.box->x() + 5, d.box->y() + 3);
    QTRY_VERIFY2((problem = ringProblem(&d, d.button)).isEmpty(), qPrintable(problem));
    d.layout()->setEnabled(false);
    d.button->setGeometry(20, 40, 90, 30);
    QTRY_VERIFY2((problem = ringProblem(&d, d.button)).isEmpty(), qPrintable(problem));

    // The main window has the one ring the rules give every window.
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.findChildren<FocusMark*>().size(), 1);
}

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

void ScalingTest::rosterRowsHoldTheirGlyphs()
{
    // Each name between empty rows, one of them selected: the painted glyphs
    // of a row lie whole inside its band, with a pixel of it free above and
    // below (accented capitals may fill it), and none reach a neighbour's band.
    const qreal ratio = expectedRatio();
    frmMain w;
    const QString accented = QStringLiteral("gjpqy|\u00c1\u00c5\u00c7");
    QStringListModel model({"Pipster", "", "[Open]", "", accented, ""});
    w.lstConnections->setModel(&model);
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.lstConnections->selectionModel()->select(model.index(0), QItemSelectionModel::Select);
    const QImage shot = w.lstConnections->viewport()->grab().toImage();
    QCOMPARE(shot.devicePixelRatio(), ratio);
    const QFont font = w.lstConnections->font();

    for (int i = 0; i < model.rowCount(); ++i) {
        const QString text = model.index(i).data().toString();
        const QRect row = w.lstConnections->visualRect(model.index(i));
        QVERIFY2(row.height() >= RosterRowDelegate::kLaidOutRowHeight, qPrintable(QString::number(row.height())));
        const int top = qRound(row.top() * ratio);
        const int bottom = qRound((row.bottom() + 1) * ratio); // one past
        QVERIFY2(bottom <= shot.height(), qPrintable(QStringLiteral("row %1: %2..%3 of %4").arg(i).arg(top).arg(bottom).arg(shot.height())));
        const QColor background = shot.pixelColor(qRound((row.left() + 1) * ratio), (top + bottom) / 2);
        int first = -1, last = -1;
        for (int y = top; y < bottom; ++y) {
            for (int x = qRound((row.left() + 1) * ratio); x < qRound(row.right() * ratio); ++x) {
                if (isInk(shot.pixelColor(x, y), background)) {
                    if (first < 0)
                        first = y;
                    last = y;
                    break;
                }
            }
        }
        const QByteArray where = QByteArray::number(i) + ' ' + text.toUtf8();
        if (text.isEmpty()) {
            QVERIFY2(first < 0, where.constData()); // nothing of a neighbour
            continue;
        }
        // Accented capitals may reach the edge; the rest have room to spare.
        const bool edge = text == accented ? first >= top && last <= bottom - 1
                                           : first > top && last < bottom - 1;
        QVERIFY2(edge, where + " at its band's edge: "
                     + QByteArray::number(first - top) + ".." + QByteArray::number(last - top)
                     + " of " + QByteArray::number(bottom - top));
        // Nothing of it was cut off (a scaled screen may blur one row more or less).
        const int blur = ratio == 1.0 ? 0 : 1;
        QVERIFY2(last - first + 1 >= inkRows(text, font, ratio) - blur, where.constData());
    }
}

QTEST_MAIN(ScalingTest)
#include "tst_scaling.moc"
