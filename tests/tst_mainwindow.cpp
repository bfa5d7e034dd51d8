/*
 * Drives the main window and its widgets through real and synthetic events, then reads the outcome
 * from widget state, signals, the accessibility interfaces and grabbed pictures. initTestCase
 * prepares fonts and top-level windows once, and after that each slot builds its own widgets, so
 * nothing carries over between slots. Where a roster, transcript or host label is involved, a
 * WindowRoom is attached to the window and lines go in through it. Focus changes, repaints and
 * announcements arrive through the event loop, so such results are waited for. Before a picture or
 * focus is examined, the window is shown and exposed or active.
 */
#include "app/TopLevelWindows.h"
#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "net/Room.h"
#include "app/frmMain.h"
#include "features/Announcer.h"
#include "features/DrawingBoard.h"
#include "features/MessageBox.h"
#include "features/Palette.h"
#include "features/PeerText.h"
#include "features/TextPane.h"
#include "protocol/BoardPicture.h"
#include "protocol/LineFormat.h"
#include "protocol/ShownText.h"
#include "protocol/Tags.h"

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScreen>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStringListModel>
#include <QStyledItemDelegate>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBoundaryFinder>
#include <QTextBlock>
#include <QWindow>

namespace {

// Converts twips to pixels at 15 twips each, which is 1440 per inch at 96 dpi. The transcript's
// 120, 480, 6495, 3735 become 8, 32, 433, 249.
QRect twips(int left, int top, int width, int height)
{
    return QRect(qRound(left / 15.0), qRound(top / 15.0), qRound(width / 15.0),
                 qRound(height / 15.0));
}

// The tolerance applies to red, green and blue separately and includes its limit: with 6, a
// channel of 90 may be anything from 84 to 96.
bool near(const QColor& a, const QColor& b, int tolerance)
{
    return qAbs(a.red() - b.red()) <= tolerance && qAbs(a.green() - b.green()) <= tolerance
        && qAbs(a.blue() - b.blue()) <= tolerance;
}

int nonWhitePixels(const QImage& image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            n += image.pixelColor(x, y) != QColor(Qt::white);
    return n;
}

// Records the areas the board repaints.
class WatchedBoard : public DrawingBoard {
public:
    // Grows with each repaint and is not reset by the class, so a caller has to empty it before
    // the drawing it wants to observe.
    QRegion painted;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        // The region is noted first and the event then goes on to the board, which paints as
        // usual.
        painted += event->region();
        DrawingBoard::paintEvent(event);
    }
};

// What the window system shows of a top-level widget: its backing store, which
// holds only what the widget's repaints put there (grab() would paint afresh).
QImage onScreen(QWidget& w)
{
    // Both pictures must have the same pixel format for the raw values to be comparable, so an
    // opaque 32-bit format is forced here.
    return w.screen()->grabWindow(w.winId()).toImage().convertToFormat(QImage::Format_RGB32);
}

int differingPixels(const QImage& a, const QImage& b)
{
    // A size mismatch gives -1, which cannot be taken for "no difference" and keeps the loop below
    // from reading outside the smaller picture.
    if (a.size() != b.size())
        return -1;
    int n = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            n += a.pixel(x, y) != b.pixel(x, y);
    return n;
}

// Notes the largest size a widget is given.
class SizeWatcher : public QObject {
public:
    // The watcher installs itself as an event filter, so it sees the events of the widget before
    // the widget does.
    explicit SizeWatcher(QWidget* watched) { watched->installEventFilter(this); }
    // A default QSize is -1 by -1, so the first real size replaces it. Assigning QSize() starts a
    // new measurement.
    QSize largest;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        // expandedTo takes the larger width and the larger height independently, so the result can
        // combine two different sizes.
        if (event->type() == QEvent::Resize)
            largest = largest.expandedTo(static_cast<QResizeEvent*>(event)->size());
        // Returning false lets the resize go on to the widget; the watcher must not change what it
        // observes.
        return false;
    }
};

// Sends the event straight to the widget, so fractional positions and positions outside it arrive
// unchanged. The button argument is the one that changed, NoButton for a move, and buttons is what
// is held.
void sendMouse(QWidget* w, QEvent::Type type, QPointF pos, Qt::MouseButton button,
               Qt::MouseButtons buttons, Qt::KeyboardModifiers mods)
{
    QMouseEvent e(type, pos, w->mapToGlobal(pos), button, buttons, mods);
    // sendEvent delivers at once and does not take ownership, which is why the event can live on
    // the stack.
    QApplication::sendEvent(w, &e);
}

// Rows as Qt shows them, the whole text in each, as high as the roster's.
class WholeNameRows : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
    {
        QSize size = QStyledItemDelegate::sizeHint(option, index);
        // Gives the rows at least the height the roster's own delegate uses. Otherwise rows would
        // sit at different places in the two lists whose pictures are compared.
        size.setHeight(qMax(size.height(), RosterRowDelegate::rowHeight(option.font)));
        return size;
    }
};

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest calls this once before the other slots, so each window is built with the fonts
    // already registered.
    void initTestCase()
    {
        registerFonts();
        TopLevelWindows::install(); // as start-up does
    }

    void controlPlaces_data();
    void controlPlaces();
    void labelsSizeToCaptionAtTheirPlace_data();
    void labelsSizeToCaptionAtTheirPlace();
    void windowFrame();
    void maximiseGivesWayAndComesBack();
    void startsEmptyWithKickHidden();
    void picturesAndLabelsLetClicksThrough();
    void backgroundAndButtonColours();
    void fonts();
    void cursors();
    void palette();
    void swatchClickReportsItsIndex();
    void tabOrder();
    void everyFocusableControlHasASpokenName();
    void swatchesSpeakAsRadioButtons();
    void swatchKeys();
    void focusedControlShowsAMark_data();
    void focusedControlShowsAMark();
    void focusInMessageBoxWhenShown();

    void statusEntries_data();
    void statusEntries();
    void transcriptLines();
    void paneKeepsEndInView();
    void longLinesGoInWhole_data();
    void longLinesGoInWhole();
    void longLineIsLaidOutOnlyInView();
    void cutsKeepCharactersWhole_data();
    void cutsKeepCharactersWhole();
    void peerTextsKeepTheWordsAroundThemInPlace_data();
    void peerTextsKeepTheWordsAroundThemInPlace();
    void keyboardReadsThePaneAndArrivalsKeepTheSelection();
    void newLinesReachScreenReaders();
    void screenReaderHearsEachLineOnce();
    void screenReaderGetsTextWithoutControls();
    void paneChangesReachScreenReadersWithoutControls();
    void messageBoxSendsOnEnter();
    void peerNamesLookTheSameInOneLineControls_data();
    void peerNamesLookTheSameInOneLineControls();

    void segmentPixels();
    void equalEndsDrawADot();
    void farEndsAreClipped();
    void clearBoard();
    void boardLineFollowsTheCanvas();
    void segmentRepaintsOnlyItsRectangle();
    void strokesShowAsStoredInEveryDirection_data();
    void strokesShowAsStoredInEveryDirection();
    void mouseDown_data();
    void mouseDown();
    void mouseMove_data();
    void mouseMove();
};

// Places are written in twips and compared in pixels of the parent widget. A control is found by
// its object name, so renaming one breaks its row.
void MainWindowTest::controlPlaces_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QRect>("place");
    QTest::newRow("txtDialog") << "txtDialog" << twips(120, 480, 6495, 3735);
    QTest::newRow("txtName") << "txtName" << twips(840, 4320, 2775, 285);
    QTest::newRow("txtIP") << "txtIP" << twips(1200, 4680, 2415, 285);
    QTest::newRow("cmdPorts") << "cmdPorts" << twips(2520, 5040, 1095, 285);
    QTest::newRow("lblHost") << "lblHost" << twips(840, 5400, 2760, 300);
    QTest::newRow("cmdHost") << "cmdHost" << twips(120, 5760, 1215, 375);
    QTest::newRow("cmdConnect") << "cmdConnect" << twips(1320, 5760, 1215, 375);
    QTest::newRow("cmdDisconnect") << "cmdDisconnect" << twips(2520, 5760, 1215, 375);
    QTest::newRow("txtStatus") << "txtStatus" << twips(120, 6600, 3615, 1125);
    QTest::newRow("lstConnections") << "lstConnections" << twips(3840, 4680, 2775, 2190);
    QTest::newRow("cmdKick") << "cmdKick" << twips(3840, 7080, 1215, 615);
    QTest::newRow("Command1") << "Command1" << twips(5400, 7080, 1215, 615);
    QTest::newRow("picDraw") << "picDraw" << twips(6720, 840, 3615, 2895);
    QTest::newRow("cmdClearDraw") << "cmdClearDraw" << twips(9615, 3720, 725, 735);
    QTest::newRow("txtMessage") << "txtMessage" << twips(6720, 4800, 3615, 2175);
    QTest::newRow("cmdSend") << "cmdSend" << twips(6720, 7080, 3615, 615);
    QTest::newRow("Image1") << "Image1" << twips(9960, 0, 600, 420);
    // The background picture starts 8 pixels left of the window and is 715 by 676, so it reaches
    // past the edges of the 700 by 523 window.
    QTest::newRow("Image2") << "Image2" << twips(-120, 0, 10725, 10140);
}

void MainWindowTest::controlPlaces()
{
    QFETCH(QString, name);
    QFETCH(QRect, place);
    frmMain w;
    auto* control = w.findChild<QWidget*>(name);
    // findChild returns null for an unknown name; stopping here reports the name instead of
    // dereferencing null below.
    QVERIFY2(control, qPrintable(name));
    QCOMPARE(control->geometry(), place);
}

void MainWindowTest::labelsSizeToCaptionAtTheirPlace_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QPoint>("place");
    // The size passed to twips is zero because just the corner is used. Here 120, 120 becomes the
    // point 8, 8.
    QTest::newRow("Label3") << "Label3" << "CHAT WINDOW" << twips(120, 120, 0, 0).topLeft();
    QTest::newRow("Label1") << "Label1" << "Name:" << twips(120, 4320, 0, 0).topLeft();
    QTest::newRow("Label2") << "Label2" << "Connect to:" << twips(120, 4680, 0, 0).topLeft();
    QTest::newRow("Label6") << "Label6" << "Host:" << twips(120, 5400, 0, 0).topLeft();
    QTest::newRow("Label9") << "Label9" << "Status:" << twips(120, 6240, 0, 0).topLeft();
    QTest::newRow("Label5") << "Label5" << "Members:" << twips(3840, 4320, 0, 0).topLeft();
    QTest::newRow("Label7") << "Label7" << "IDLE DRAWING MODE:" << twips(6720, 480, 0, 0).topLeft();
    QTest::newRow("Label4") << "Label4" << "Comment:" << twips(6720, 4560, 0, 0).topLeft();
    QTest::newRow("Label8") << "Label8" << "EXIT" << twips(10080, 480, 0, 0).topLeft();
}

void MainWindowTest::labelsSizeToCaptionAtTheirPlace()
{
    QFETCH(QString, name);
    QFETCH(QString, caption);
    QFETCH(QPoint, place);
    frmMain w;
    auto* label = w.findChild<QLabel*>(name);
    QVERIFY(label);
    QCOMPARE(label->text(), caption);
    QCOMPARE(label->pos(), place);
    // The expected size comes from the label itself, since the width of its caption depends on the
    // fonts installed on the machine.
    QCOMPARE(label->size(), label->sizeHint());
    QCOMPARE(label->palette().color(QPalette::WindowText), QColor(255, 255, 255));
    // A label that filled its own background would show as a box on the gradient.
    QVERIFY(!label->autoFillBackground());
}

// Equal minimum and maximum sizes are what fix the window at 700 by 523. The window flags only
// decide which title bar buttons are offered, so both are checked.
void MainWindowTest::windowFrame()
{
    frmMain w;
    QCOMPARE(w.windowTitle(), QStringLiteral("Tolvane"));
    QCOMPARE(w.minimumSize(), QSize(700, 523));
    QCOMPARE(w.maximumSize(), QSize(700, 523));
    const Qt::WindowFlags flags = w.windowFlags();
    QVERIFY(!(flags & Qt::WindowMaximizeButtonHint));
    QVERIFY(flags & Qt::WindowMinimizeButtonHint);
    QVERIFY(flags & Qt::WindowCloseButtonHint);
    QVERIFY(flags & Qt::WindowSystemMenuHint);
    QCOMPARE(w.windowType(), Qt::Window); // not a tool window: keeps its taskbar entry
    QVERIFY(!w.windowIcon().isNull());

    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(w.size(), QSize(700, 523));
}

void MainWindowTest::maximiseGivesWayAndComesBack()
{
    // A title bar's maximise (Qt's own on Wayland) asks the platform window
    // directly. A compositor that insists on the maximised size must get it,
    // so the window gives way, asks to be restored and is fixed again after.
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // The platform window exists once the widget has been shown, so the spy can be attached no
    // earlier than here.
    QSignalSpy states(w.windowHandle(), &QWindow::windowStateChanged);
    SizeWatcher sizes(&w);
    for (Qt::WindowState grown : {Qt::WindowMaximized, Qt::WindowFullScreen}) {
        w.windowHandle()->setWindowStates(grown);
        // Searches the whole record instead of the last entry, because the restored state may
        // already have been reported after the grown one.
        QTRY_VERIFY(states.contains(QVariantList{QVariant::fromValue(grown)}));
        QTRY_VERIFY(sizes.largest.width() > 700); // took the screen's size meanwhile
        sizes.largest = QSize();
        // The way back happens in steps: first the state, then the fixed limits, then the size.
        // Each is waited for, except the minimum, which has to be in place as soon as the maximum
        // is.
        QTRY_COMPARE(w.windowHandle()->windowStates(), Qt::WindowNoState);
        QTRY_COMPARE(w.maximumSize(), QSize(700, 523));
        QCOMPARE(w.minimumSize(), QSize(700, 523));
        QTRY_COMPARE(w.size(), QSize(700, 523));
        // Old entries would let the second round find a change that belongs to the first.
        states.clear();
    }
    // The same through the widget.
    w.showMaximized();
    QTRY_VERIFY(!w.isMaximized());
    QTRY_COMPARE(w.size(), QSize(700, 523));
    QVERIFY(w.isVisible());
}

void MainWindowTest::startsEmptyWithKickHidden()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // isVisible() is false for each child of a window that is not shown, so this means something
    // only after show(), together with the line below it.
    QVERIFY(!w.cmdKick->isVisible());
    QVERIFY(w.Command1->isVisible());
    QVERIFY(w.txtDialog->text().isEmpty());
    QVERIFY(w.txtStatus->text().isEmpty());
    QVERIFY(w.txtMessage->text().isEmpty());
    QVERIFY(w.txtName->text().isEmpty());
    QVERIFY(w.txtIP->text().isEmpty());
    QVERIFY(w.lblHost->text().isEmpty());
    // No model and an empty model look the same to the user, and either is accepted.
    QVERIFY(!w.lstConnections->model() || w.lstConnections->model()->rowCount() == 0);
    QCOMPARE(w.lstConnections->selectionMode(), QAbstractItemView::ExtendedSelection);
    QVERIFY(w.txtDialog->isReadOnly());
    QVERIFY(w.txtStatus->isReadOnly());
    QVERIFY(!w.txtMessage->isReadOnly());
    QCOMPARE(w.cmdPorts->text(), QStringLiteral("Port Settings"));
    QCOMPARE(w.cmdSend->text(), QStringLiteral("Send"));
    QCOMPARE(w.cmdClearDraw->text(), QStringLiteral("Clear"));
    QCOMPARE(w.Command1->text(), QStringLiteral("Refresh"));
    QCOMPARE(w.cmdKick->text(), QStringLiteral("Kick"));
}

// childAt passes over widgets that are transparent to the mouse, so a null result means that the
// window itself would get the click.
void MainWindowTest::picturesAndLabelsLetClicksThrough()
{
    frmMain w;
    // Points over the background, a label, the glyph, "EXIT" and the host
    // label: the window itself is under the mouse, not a picture or label.
    const QPoint points[] = {
        {350, 10}, w.captionChat->geometry().center(), w.exitPicture->geometry().center(),
        w.captionExit->geometry().center(), w.lblHost->geometry().center(), {695, 518},
    };
    for (const QPoint& p : points)
        QVERIFY2(w.childAt(p) == nullptr, qPrintable(QStringLiteral("%1,%2").arg(p.x()).arg(p.y())));
    // The counterpart: a real control is found at its centre, so the null results above do not
    // simply come from childAt finding nothing at all.
    QCOMPARE(w.childAt(w.cmdSend->geometry().center()), w.cmdSend);
}

void MainWindowTest::backgroundAndButtonColours()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    const QImage shot = w.grab().toImage();
    // The gradient: light blue at the top, darker further down.
    QVERIFY(near(shot.pixelColor(350, 0), QColor(90, 146, 207), 6));
    // Row 522 is the last one of a window 523 pixels high.
    const QColor low = shot.pixelColor(350, 522);
    QVERIFY(low.blue() < 180 && low.green() < 120);

    auto buttonFace = [](QPushButton* b) {
        const QImage img = b->grab().toImage();
        // Six pixels from the left at half height lies inside the frame and beside a centred
        // caption, so this reads the face colour.
        return img.pixelColor(6, img.height() / 2);
    };
    QVERIFY(near(buttonFace(w.cmdHost), QColor(192, 192, 192), 24));
    QVERIFY(near(buttonFace(w.cmdSend), QColor(224, 224, 224), 24));
    // The two tolerance ranges overlap, 168 to 216 and 200 to 248, so the order of the two greys
    // needs a check of its own.
    QVERIFY(buttonFace(w.cmdSend).red() > buttonFace(w.cmdHost).red());

    const QImage host = w.lblHost->grab().toImage();
    // The label has no text yet, so its centre shows the plain base colour.
    QCOMPARE(host.pixelColor(host.width() / 2, host.height() / 2),
             w.lblHost->palette().color(QPalette::Base));
}

void MainWindowTest::fonts()
{
    frmMain w;
    // Checked only where the font is installed, because QFontInfo reports the substitute
    // otherwise. The pixel sizes below do not depend on this.
    if (QFontDatabase::hasFamily(QStringLiteral("Tahoma"))) {
        QCOMPARE(QFontInfo(w.txtDialog->font()).family(), QStringLiteral("Tahoma"));
        QCOMPARE(QFontInfo(w.captionChat->font()).family(), QStringLiteral("Tahoma"));
    }
    // Point sizes are turned into pixels at 96 dpi, that is times 4 / 3: 12 gives 16, 9.75 gives
    // 13 and 14.25 gives 19.
    QCOMPARE(w.captionChat->font().pixelSize(), 16);  // 12 pt
    QCOMPARE(w.txtStatus->font().pixelSize(), 13); // 9.75 pt
    QCOMPARE(w.lstConnections->font().pixelSize(), 13);
    QVERIFY(w.cmdKick->font().bold());
    QVERIFY(w.Command1->font().bold());
    QVERIFY(w.cmdSend->font().bold());
    QCOMPARE(w.cmdSend->font().pixelSize(), 19); // 14.25 pt
    if (QFontDatabase::hasFamily(QStringLiteral("P052")))
        QVERIFY(QFontInfo(w.cmdSend->font()).family().startsWith(QStringLiteral("P052")));
}

void MainWindowTest::cursors()
{
    frmMain w;
    // Qt reports this shape for a cursor made from a picture. The hot spot is counted in pixels of
    // that 32 by 32 picture.
    QCOMPARE(w.cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(w.cursor().hotSpot(), QPoint(7, 7));
    QCOMPARE(w.cursor().pixmap().size(), QSize(32, 32));
    QCOMPARE(w.picDraw->cursor().shape(), Qt::BitmapCursor);
    QCOMPARE(w.picDraw->cursor().hotSpot(), QPoint(2, 3));
    QCOMPARE(w.picDraw->cursor().pixmap().size(), QSize(32, 32));
}

void MainWindowTest::palette()
{
    struct Swatch {
        int red, green, blue, left, top;
    };
    // The array index is the swatch index, and left and top are twips. The index does not follow
    // the place on screen: swatches 10 and 11 stand left of 8 and 9, and 14 and 15 stand left of
    // 12 and 13.
    const Swatch table[16] = {
        {255, 255, 255, 6720, 3720}, {0, 0, 0, 6720, 4080},       {192, 192, 192, 7080, 3720},
        {128, 128, 128, 7080, 4080}, {128, 0, 0, 7440, 4080},     {255, 0, 0, 7440, 3720},
        {128, 64, 0, 7800, 4080},    {255, 128, 0, 7800, 3720},   {0, 128, 0, 8520, 4080},
        {0, 255, 0, 8520, 3720},     {128, 128, 0, 8160, 4080},   {255, 255, 0, 8160, 3720},
        {128, 0, 128, 9240, 4080},   {255, 0, 255, 9240, 3720},   {0, 0, 128, 8880, 4080},
        {0, 0, 255, 8880, 3720},
    };
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    Palette& p = *w.picSelColor;
    QCOMPARE(p.objectName(), QStringLiteral("picSelColor"));
    QCOMPARE(p.count(), 16);
    for (int i = 0; i < 16; ++i) {
        const Swatch& s = table[i];
        const QColor colour(s.red, s.green, s.blue);
        // A colour number keeps red in the lowest byte, then green, then blue. Brown, 128, 64, 0,
        // is 128 + 256 * 64 = 16512.
        QCOMPARE(p.colourRef(i), s.red + 256 * s.green + 65536 * s.blue);
        QCOMPARE(colourFromRef(p.colourRef(i)), colour);
        QCOMPARE(refFromColour(colour), p.colourRef(i));
        QCOMPARE(p.swatch(i)->geometry(), twips(s.left, s.top, 375, 375));
        // Black, index 1, is the swatch selected at the start.
        QCOMPARE(p.borderStyle(i), i == 1 ? 1 : 0);
        const QImage img = p.swatch(i)->grab().toImage();
        // A swatch is 25 by 25 pixels, 375 / 15, so 12, 12 is its middle pixel and 0, 24 its
        // bottom left corner, where the border runs.
        QCOMPARE(img.pixelColor(12, 12), colour);
        // The border shows only on the selected swatch.
        QCOMPARE(img.pixelColor(0, 24) == colour, i != 1);
    }

    // The selection is moved here with two calls, one to take the border off the old swatch and
    // one to put it on the new.
    p.setBorderStyle(1, 0);
    p.setBorderStyle(15, 1);
    QCOMPARE(p.borderStyle(1), 0);
    QCOMPARE(p.borderStyle(15), 1);
    // Without its border the corner of the black swatch is black again.
    QCOMPARE(p.swatch(1)->grab().toImage().pixelColor(0, 24), QColor(0, 0, 0));
    QVERIFY(p.swatch(15)->grab().toImage().pixelColor(0, 24) != QColor(0, 0, 255));
}

void MainWindowTest::swatchClickReportsItsIndex()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QSignalSpy spy(w.picSelColor, &Palette::clicked);
    QTest::mouseClick(w.picSelColor->swatch(13), Qt::LeftButton);
    QTest::mouseClick(w.picSelColor->swatch(0), Qt::LeftButton);
    // A right click on a swatch reports nothing, which is why two signals are expected for three
    // clicks.
    QTest::mouseClick(w.picSelColor->swatch(4), Qt::RightButton);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(0).at(0).toInt(), 13);
    QCOMPARE(spy.at(1).at(0).toInt(), 0);
    // Picking a colour is the caller's business: the borders stay as they were.
    QCOMPARE(w.picSelColor->borderStyle(1), 1);
}

void MainWindowTest::tabOrder()
{
    frmMain w;
    QList<QWidget*> expected = {w.txtMessage, w.cmdClearDraw, w.cmdSend, w.txtDialog, w.picDraw};
    // The numbers are swatch indexes in the order Tab reaches them, which is not the order of the
    // indexes.
    for (int i : {3, 2, 0, 1, 6, 7, 4, 5, 8, 9, 10, 11, 12, 13, 14, 15})
        expected.append(w.picSelColor->swatch(i));
    expected.append({w.cmdPorts, w.lstConnections, w.cmdKick, w.txtName, w.txtIP,
                     w.cmdDisconnect, w.cmdConnect, w.cmdHost, w.txtStatus, w.Command1});

    // Every tab stop of the window, in chain order, starting at the message box.
    QList<QWidget*> stops;
    // The focus chain is a ring of widgets that also holds ones Tab does not stop at, so those are
    // filtered out by their focus policy. Visibility is not looked at, which is why the hidden
    // Kick button is among the expected stops.
    QWidget* at = w.txtMessage;
    do {
        if (at->focusPolicy() & Qt::TabFocus)
            stops.append(at);
        // The walk ends back at the start, or once one stop too many has been found. The
        // comparison fails in that case anyway, and the report stays short.
        at = at->nextInFocusChain();
    } while (at != w.txtMessage && stops.size() <= expected.size());
    QCOMPARE(stops, expected);

    // Tab really moves along it.
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    // The focus can arrive a little after the window becomes active, so it is waited for before
    // keys are sent.
    QTRY_COMPARE(QApplication::focusWidget(), w.txtMessage);
    QTest::keyClick(w.txtMessage, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.cmdClearDraw);
    QTest::keyClick(w.cmdClearDraw, Qt::Key_Tab);
    QTest::keyClick(w.cmdSend, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.txtDialog);
    // Tab has to leave the transcript as well, although a text box would normally be able to take
    // it as a character.
    QTest::keyClick(w.txtDialog, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), w.picDraw);
    QVERIFY(w.txtMessage->toPlainText().isEmpty()); // the Tab was not typed
}

void MainWindowTest::everyFocusableControlHasASpokenName()
{
    frmMain w;
    QStringList nameless;
    for (QWidget* child : w.findChildren<QWidget*>()) {
        // Tests the single bit for Tab, so policies that add clicks or the wheel count as well.
        if (!(child->focusPolicy() & Qt::TabFocus))
            continue;
        QAccessibleInterface* a = QAccessible::queryAccessibleInterface(child);
        // Collects each offender with its class before failing, so one run lists them all. A
        // control without an accessibility interface counts as nameless too.
        if (!a || a->text(QAccessible::Name).trimmed().isEmpty())
            nameless << child->objectName() + QLatin1Char(' ') + child->metaObject()->className();
    }
    QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QStringLiteral(", "))));

    // The host label and the Host button share a name; their roles tell them apart for a listener.
    const QList<QPair<QWidget*, QString>> names = {
        {w.txtName, "Name"},           {w.txtIP, "Connect to"},
        {w.txtMessage, "Comment"},     {w.txtDialog, "Chat transcript"},
        {w.txtStatus, "Status"},       {w.lstConnections, "Members"},
        {w.picDraw, "Drawing board"},  {w.lblHost, "Host"},
        {w.cmdHost, "Host"},           {w.cmdKick, "Kick"},
        {w.picSelColor->swatch(0), "White"}, {w.picSelColor->swatch(2), "Light grey"},
        {w.picSelColor->swatch(15), "Blue"},
    };
    for (const auto& [widget, name] : names)
        QCOMPARE(QAccessible::queryAccessibleInterface(widget)->text(QAccessible::Name), name);
    // The board is a picture to a reader, not a filler it skips.
    QCOMPARE(QAccessible::queryAccessibleInterface(w.picDraw)->role(), QAccessible::Graphic);

    // The captions label their boxes.
    const QList<QPair<QLabel*, QWidget*>> buddies = {
        {w.captionName, w.txtName}, {w.captionConnectTo, w.txtIP}, {w.captionComment, w.txtMessage},
        {w.captionMembers, w.lstConnections}, {w.captionStatus, w.txtStatus},
    };
    for (const auto& [label, box] : buddies) {
        QCOMPARE(label->buddy(), box);
        if (box == w.lstConnections)
            continue; // Qt's item views report no label relation: the name above serves
        // The relation is what lets a reader say the caption together with the box. It comes back
        // as pairs of an interface and a relation, hence first().first.
        const auto labelled = QAccessible::queryAccessibleInterface(box)->relations(QAccessible::Label);
        QVERIFY2(!labelled.isEmpty(), qPrintable(box->objectName()));
        QCOMPARE(labelled.first().first->object(), label);
    }
}

void MainWindowTest::swatchesSpeakAsRadioButtons()
{
    frmMain w;
    Palette& p = *w.picSelColor;
    // Looks the interface up at each call, so the states read after a change are not kept from
    // before it.
    auto a = [&p](int i) { return QAccessible::queryAccessibleInterface(p.swatch(i)); };
    QCOMPARE(a(1)->role(), QAccessible::RadioButton);
    QVERIFY(a(1)->state().checked);
    QVERIFY(!a(9)->state().checked);
    // The checked state that is spoken follows the border style, so moving the border is enough to
    // change both.
    p.setBorderStyle(1, 0);
    p.setBorderStyle(9, 1);
    QVERIFY(!a(1)->state().checked);
    QVERIFY(a(9)->state().checked);

    // A screen reader's press picks the colour like a click.
    QSignalSpy spy(&p, &Palette::clicked);
    QAccessibleActionInterface* actions = a(12)->actionInterface();
    QVERIFY(actions);
    // Goes through the accessibility interface instead of a mouse event and has to end in the same
    // clicked signal with the same index.
    actions->doAction(QAccessibleActionInterface::pressAction());
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), 12);
}

void MainWindowTest::swatchKeys()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QWidget* swatch = w.picSelColor->swatch(7);
    swatch->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), swatch);
    QSignalSpy spy(w.picSelColor, &Palette::clicked);
    QTest::keyClick(swatch, Qt::Key_Space);
    QTest::keyClick(swatch, Qt::Key_Return);
    QTest::keyClick(swatch, Qt::Key_Enter, Qt::KeypadModifier);
    // Space, Return and the Enter key of the number pad count as one pick each.
    QCOMPARE(spy.count(), 3);
    for (const QList<QVariant>& args : spy)
        QCOMPARE(args.at(0).toInt(), 7);
    // A held key picks once; other keys pick nothing.
    QTest::keyPress(swatch, Qt::Key_Space);
    // The last argument marks the event as an automatic repeat, which is what the system sends
    // while a key is held down.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "), true);
    QApplication::sendEvent(swatch, &repeat);
    QTest::keyClick(swatch, Qt::Key_A);
    QTest::keyClick(swatch, Qt::Key_Escape);
    // Three picks from before and one for the held Space: the repeat, the letter and Escape add
    // nothing.
    QCOMPARE(spy.count(), 4);
    // Tab still moves on.
    QTest::keyClick(swatch, Qt::Key_Tab);
    // Swatch 4 comes after 7 in the Tab order, as the expected list in tabOrder has it.
    QCOMPARE(QApplication::focusWidget(), w.picSelColor->swatch(4));
}

void MainWindowTest::focusedControlShowsAMark_data()
{
    QTest::addColumn<QString>("name");
    // Covers the different kinds of control: buttons, one-line and many-line boxes, the list, the
    // board and swatches with and without the selection border.
    for (const char* name : {"cmdHost", "cmdSend", "txtName", "txtMessage", "txtStatus",
                             "lstConnections", "picDraw", "picSelColor(0)", "picSelColor(1)",
                             "cmdClearDraw"})
        QTest::newRow(name) << QString::fromLatin1(name);
}

void MainWindowTest::focusedControlShowsAMark()
{
    QFETCH(QString, name);
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    auto* control = w.findChild<QWidget*>(name);
    QVERIFY(control);
    const QRect place = control->geometry();
    // Parks the focus on a control that is not among the rows, so the first picture has no mark
    // near the control in question. The last step returns to the same state for an exact
    // comparison.
    w.cmdPorts->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.cmdPorts);
    const QImage before = w.grab().toImage();
    control->setFocus(Qt::TabFocusReason);
    QTRY_COMPARE(QApplication::focusWidget(), control);
    const QImage after = w.grab().toImage();

    // Just outside the control all round: a white line and a black one inside
    // it, seen on the light and the dark blue alike.
    const int g = 2;
    // QRect's right() and bottom() are the last pixels inside, so adding 2 leaves one pixel
    // between, as subtracting 2 does on the other sides. The mark may lie over a neighbour:
    // cmdHost covers x 8 to 88 and cmdConnect starts at 88, yet the white line belongs at x 90.
    const QPoint outer[] = {
        {place.center().x(), place.top() - g},  {place.center().x(), place.bottom() + g},
        {place.left() - g, place.center().y()}, {place.right() + g, place.center().y()},
    };
    // The step from each outer point towards the control, in the same order as the points above.
    const QPoint inward[] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
    for (int i = 0; i < 4; ++i) {
        const QPoint p = outer[i];
        // A point beyond the window edge has no pixel to read.
        if (!w.rect().contains(p))
            continue;
        QCOMPARE(after.pixelColor(p), QColor(Qt::white));
        QCOMPARE(after.pixelColor(p + inward[i]), QColor(Qt::black));
    }
    // Guards against a control near which the expected colours were already there without the
    // focus.
    QVERIFY(before != after);

    // It goes with the focus.
    w.cmdPorts->setFocus();
    QTRY_COMPARE(QApplication::focusWidget(), w.cmdPorts);
    // Compares whole pictures, so a single pixel left behind by the mark would show.
    QVERIFY(w.grab().toImage() == before);
}

// The board and the swatches can be reached with Tab but do not take the focus on a click, so a
// user can draw and pick colours and go on typing.
void MainWindowTest::focusInMessageBoxWhenShown()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_COMPARE(QApplication::focusWidget(), w.txtMessage);
    // Clicks on the canvas or a swatch do not take the focus from it.
    QTest::mouseClick(w.picDraw, Qt::LeftButton);
    QTest::mouseClick(w.picSelColor->swatch(5), Qt::LeftButton);
    QCOMPARE(QApplication::focusWidget(), w.txtMessage);
}

// An entry is added with a CR LF in front, and CR LF pairs at the very start of the text are then
// removed. "Hosting." goes in as CR LF "Hosting." and ends as "Hosting."; an entry that begins
// with its own pair loses both.
void MainWindowTest::statusEntries_data()
{
    QTest::addColumn<QStringList>("entries");
    QTest::addColumn<QString>("expected");
    QTest::newRow("first entry loses its CR LF") << QStringList{"Hosting."} << "Hosting.";
    QTest::newRow("two leading pairs") << QStringList{"\r\nx"} << "x";
    QTest::newRow("inner break kept") << QStringList{"x\r\ny"} << "x\r\ny";
    QTest::newRow("only CR LF gives empty") << QStringList{""} << "";
    QTest::newRow("nothing appended") << QStringList{} << "";
    QTest::newRow("entries joined") << QStringList{"Hosting.", "Bob joined."}
                                    << "Hosting.\r\nBob joined.";
    QTest::newRow("empty first, then one") << QStringList{"", "Disconnected."} << "Disconnected.";
    // Once there is text in front, nothing is removed: "a" is followed by one pair for the empty
    // entry, one for the third entry and the third entry's own.
    QTest::newRow("later empty entries stay") << QStringList{"a", "", "\r\nb"}
                                              << "a\r\n\r\n\r\nb";
    QTest::newRow("lone CR not a pair") << QStringList{"\rx"} << "\rx";
}

void MainWindowTest::statusEntries()
{
    QFETCH(QStringList, entries);
    QFETCH(QString, expected);
    TextPane pane;
    for (const QString& e : entries)
        pane.appendStatusEntry(e);
    QCOMPARE(pane.text(), expected);
    QString shown = expected;
    // The pairs have to be replaced first. Replacing single CRs first would turn each CR LF into
    // two line feeds.
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    QCOMPARE(pane.toPlainText(), shown);
    // With the cursor at the end and nothing selected, the next entry goes on from a pane that
    // follows its end.
    QVERIFY(pane.textCursor().atEnd());
    QVERIFY(!pane.textCursor().hasSelection());
}

void MainWindowTest::transcriptLines()
{
    TextPane pane;
    pane.appendTranscriptLine(QStringLiteral("Ann: hi"));
    pane.appendTranscriptLine(QString());
    pane.appendTranscriptLine(QStringLiteral("Bob: a\rb"));
    // A transcript line is followed by its CR LF, whereas a status entry is preceded by it. The
    // empty line therefore adds just one pair, and the lone CR stays as it came.
    QCOMPARE(pane.text(), QStringLiteral("Ann: hi\r\n\r\nBob: a\rb\r\n"));
    QCOMPARE(pane.toPlainText(), QStringLiteral("Ann: hi\n\nBob: a\nb\n"));
    QVERIFY(pane.textCursor().atEnd());

    // The same look as setting the whole text at once.
    QPlainTextEdit whole;
    whole.setPlainText(QStringLiteral("Ann: hi\n\nBob: a\nb\n"));
    // Five blocks in both: three for the lines, one more for the break at the lone CR and an empty
    // one after the last break.
    QCOMPARE(pane.document()->blockCount(), whole.document()->blockCount());

    pane.clearText();
    // The pane's own text and the document are separate results, so clearing is looked at in both.
    QCOMPARE(pane.text(), QString());
    QCOMPARE(pane.toPlainText(), QString());
    pane.appendTranscriptLine(QStringLiteral("again"));
    QCOMPARE(pane.text(), QStringLiteral("again\r\n"));
    QVERIFY(pane.textCursor().atEnd());
}

void MainWindowTest::paneKeepsEndInView()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // 300 lines are far more than either pane can show, so there is something to scroll.
    for (int i = 0; i < 300; ++i) {
        w.txtDialog->appendTranscriptLine(QStringLiteral("line %1").arg(i));
        w.txtStatus->appendStatusEntry(QStringLiteral("entry %1").arg(i));
    }
    for (TextPane* pane : {w.txtDialog, w.txtStatus}) {
        // Without a scroll range the next comparison would be 0 with 0 and prove nothing.
        QVERIFY(pane->verticalScrollBar()->maximum() > 0);
        QCOMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
        QVERIFY(pane->textCursor().atEnd());
    }
    // Also after the user scrolled up.
    w.txtDialog->verticalScrollBar()->setValue(0);
    // The focus is in the message box here, not in the pane, so a new line brings the end back
    // into view. With the caret in the pane the view stays, as
    // keyboardReadsThePaneAndArrivalsKeepTheSelection shows.
    w.txtDialog->appendTranscriptLine(QStringLiteral("newest"));
    QCOMPARE(w.txtDialog->verticalScrollBar()->value(), w.txtDialog->verticalScrollBar()->maximum());
}

void MainWindowTest::longLinesGoInWhole_data()
{
    QTest::addColumn<bool>("status");
    QTest::addColumn<QString>("line");
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80"); // two UTF-16 units
    QTest::newRow("1 MiB without spaces") << false << QString(1 << 20, u'x');
    QTest::newRow("words") << false << QStringLiteral("lorem ipsum dolor ").repeated(300);
    // 18 characters 4000 times make 72000, enough to need several blocks even with spaces to cut
    // at.
    QTest::newRow("words beyond a block") << false << QStringLiteral("lorem ipsum dolor ").repeated(4000);
    QTest::newRow("a long word among words")
        << false << QStringLiteral("lorem ipsum ").repeated(100) + QString(3000, u'w') + QStringLiteral(" dolor");
    // A no-break space is not a place to cut, so the 2800 characters count as a single word.
    QTest::newRow("no-break spaces") << false << QStringLiteral("abc\u00a0").repeated(700);
    // The single letter in front moves the two-unit characters to odd offsets, so a cut at an even
    // offset would fall in the middle of one.
    QTest::newRow("characters of two units") << false << (u'a' + face.repeated(2000));
    // Three units per character, one letter and two marks: most offsets in this line lie inside a
    // character.
    QTest::newRow("combining marks") << false << QStringLiteral("e\u0301\u0323").repeated(1000);
    QTest::newRow("breaks inside") << false
                                   << QString(3000, u'y') + QStringLiteral("\r\n") + QString(2500, u'z')
            + QStringLiteral("\r") + QString(1500, u'w');
    QTest::newRow("first status entry") << true << QString(300000, u's');
}

// A long line goes into the pane whole: the pane's text, what it shows and
// what a copy of it gives are the line, however the document cuts it into blocks.
void MainWindowTest::longLinesGoInWhole()
{
    QFETCH(bool, status);
    QFETCH(QString, line);
    TextPane pane;
    // The pixel size of the transcript in the main window, so lines wrap as they do there.
    pane.resize(433, 249);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    if (status)
        pane.appendStatusEntry(line);
    else
        pane.appendTranscriptLine(line);
    const QString expected = status ? line : line + QStringLiteral("\r\n");
    QCOMPARE(pane.text(), expected);
    QVERIFY(pane.textCursor().atEnd());

    QString shown = expected;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(u'\r', u'\n');
    QString blocks;
    // Walks the document's blocks, which are the pieces the pane made of the line. A block is
    // limited to kLineChars characters and each stretch between spaces to kWordChars.
    for (QTextBlock block = pane.document()->begin(); block.isValid(); block = block.next()) {
        const QString text = block.text();
        QVERIFY2(text.size() <= TextPane::kLineChars, qPrintable(QString::number(text.size())));
        for (const QString& word : text.split(u' '))
            QVERIFY2(word.size() <= TextPane::kWordChars, qPrintable(QString::number(word.size())));
        // A cut between the halves of a surrogate pair would leave invalid text in both blocks; a
        // cut before a combining mark shows as a block that begins with one.
        QVERIFY(QStringView(text).isValidUtf16());
        if (!text.isEmpty())
            QVERIFY2(!text.front().isMark(), qPrintable(QString::number(block.blockNumber())));
        blocks += text;
    }
    // The blocks do not say which breaks were in the line and which come from cutting, so the
    // breaks are taken out of the expected text before comparing.
    QString withoutBreaks = shown;
    withoutBreaks.remove(u'\n');
    QCOMPARE(blocks, withoutBreaks);
    // A line with spaces is cut only beyond kLineChars, and then after a space.
    if (line.startsWith(QLatin1String("lorem ipsum dolor"))) {
        const int blockCount = pane.document()->blockCount() - 1; // the last is the empty line after it
        // The division rounds up. If the limit were 2000, a line of 5400 characters would give
        // (5400 + 1999) / 2000 = 3 blocks.
        QCOMPARE(blockCount, int((line.size() + TextPane::kLineChars - 1) / TextPane::kLineChars));
        // Stops before the line's last piece, which ends where the line ends and not at a cut. The
        // block after it is the empty one.
        for (QTextBlock block = pane.document()->begin(); block.next().next().isValid(); block = block.next())
            QVERIFY(block.text().endsWith(u' '));
    }

    pane.selectAll();
    pane.copy();
    // The cuts must not show up as extra line breaks in the copy.
    QCOMPARE(QGuiApplication::clipboard()->text(), shown);
}

void MainWindowTest::cutsKeepCharactersWhole_data()
{
    QTest::addColumn<QString>("line");
    const QStringList clusters = {
        QStringLiteral("\U0001F1E9\U0001F1EA"),                                   // a flag: two regional indicators
        QStringLiteral("\U0001F44B\U0001F3FD"),                                   // a hand and its skin tone
        QStringLiteral("\U0001F469\u200D\U0001F4BB"),                            // woman, joiner, computer
        QStringLiteral("\U0001F468\u200D\U0001F469\u200D\U0001F467\u200D\U0001F466"), // a family
        QStringLiteral("\U0001F3F3\uFE0F\u200D\U0001F308"),                     // rainbow flag
    };
    const QStringList names = {"flags", "skin tones", "joined pair", "family", "rainbow flags"};
    for (qsizetype c = 0; c < clusters.size(); ++c) {
        // Every place of the cut at kWordChars inside the cluster.
        for (qsizetype lead = 0; lead < clusters[c].size(); ++lead) {
            // The repeat count keeps the lines near 2000 units. The family has 11 units, so it is
            // repeated 181 times, which gives 1991.
            QTest::addRow("%s, %d before", qPrintable(names[c]), int(lead))
                << QString(lead, u'a') + clusters[c].repeated(2000 / clusters[c].size());
        }
    }
}

// A line without spaces is cut into blocks only between characters as drawn:
// not between the halves of a flag, before a skin tone or after a joiner.
void MainWindowTest::cutsKeepCharactersWhole()
{
    QFETCH(QString, line);
    TextPane pane;
    pane.appendTranscriptLine(line);
    // Finds the boundaries in the uncut line, independently of the pane, as the reference for
    // where a cut is allowed.
    QTextBoundaryFinder characters(QTextBoundaryFinder::Grapheme, line);
    qsizetype at = 0;
    // Leaves out the last block, the empty one behind the line's CR LF.
    for (QTextBlock block = pane.document()->begin(); block.next().isValid(); block = block.next()) {
        // The running total of block lengths is the offset in the line where the next cut was
        // made.
        at += block.text().size();
        characters.setPosition(at);
        QVERIFY2(characters.isAtBoundary(), qPrintable(QString::number(at)));
    }
    QCOMPARE(at, line.size());
    // One uncut line gives two blocks, the line and the empty one after it. More than two shows
    // that a cut was really made.
    QVERIFY(pane.document()->blockCount() > 2);
}

namespace {

// Whether the pieces, found in this order in the block's text, are painted
// from left to right, each wholly right of the one before.
bool paintedInOrder(const QTextBlock& block, const QStringList& pieces)
{
    // Reads positions from the finished layout, so the pane has to be shown and its events
    // processed before this is called.
    const QTextLine line = block.layout()->lineAt(0);
    const QString text = block.text();
    qreal right = -1;
    qsizetype at = 0;
    for (const QString& piece : pieces) {
        // Searches from the end of the piece before, so a text that occurs twice is matched in its
        // order in the line.
        at = text.indexOf(piece, at);
        // Every piece on the first line, where a long line's start is.
        if (at < 0 || block.layout()->lineForTextPosition(int(at + piece.size())).lineNumber() != 0)
            return false;
        qreal left = line.cursorToX(int(at));
        qreal end = left;
        // Visits each caret position including the one after the piece. In right-to-left text the
        // first character is at the right, so the piece's extent is the smallest and largest x,
        // not its first and last.
        for (qsizetype i = at; i <= at + piece.size(); ++i) {
            left = qMin(left, line.cursorToX(int(i)));
            end = qMax(end, line.cursorToX(int(i)));
        }
        // Half a pixel of overlap is allowed for rounding in the glyph positions.
        if (left < right - 0.5)
            return false;
        right = end;
        at += piece.size();
    }
    return true;
}

} // namespace

void MainWindowTest::peerTextsKeepTheWordsAroundThemInPlace_data()
{
    using tolvane::ShownText;
    QTest::addColumn<bool>("status");
    QTest::addColumn<ShownText>("line");
    QTest::addColumn<QStringList>("pieces");
    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    const QString marhaba = QStringLiteral("\u0645\u0631\u062D\u0628\u0627");
    // The Hebrew name comes first in the line but is itself read from the right. Without isolation
    // the first word would set the direction of the whole line and put " joined." on its left.
    QTest::newRow("joined") << true << ShownText::name(shalom) + QStringLiteral(" joined.")
                            << QStringList{shalom, " joined."};
    // The digit after the Arabic name belongs to the name. Digits next to right-to-left text are
    // easily drawn on the wrong side, so it must not drag the word after it along.
    QTest::newRow("disconnected") << true << ShownText::name(marhaba + QStringLiteral(" 2")) + QStringLiteral(" disconnected.")
                                  << QStringList{marhaba, " disconnected."};
    QTest::newRow("kicked") << true << QStringLiteral("Kicked ") + ShownText::name(shalom) + QStringLiteral(".")
                            << QStringList{"Kicked", shalom, "."};
    QTest::newRow("connected to") << true
                                  << QStringLiteral("You have connected to ") + ShownText::name(shalom) + QStringLiteral(".")
                                  << QStringList{"You have connected to", shalom, "."};
    // Isolate and override controls in a name end with it.
    QTest::newRow("name leaves an isolate open")
        << true << ShownText::name(shalom + QChar(0x2067)) + QStringLiteral(" joined.") << QStringList{shalom, " joined."};
    // The name starts with the control that ends an isolate, followed by a right-to-left override.
    // Unless that is contained, the override would reach the program's own words.
    QTest::newRow("name closes an isolate it did not open")
        << true << ShownText::name(QChar(0x2069) + QStringLiteral("\u202E") + shalom) + QStringLiteral(" joined.")
        << QStringList{shalom, " joined."};
    // A chat line arrives as one string, so the name in front of the colon and the text after it
    // both have to keep their places.
    QTest::newRow("chat from a Hebrew name") << false << ShownText::chatLine(shalom + QStringLiteral(": hi there"))
                                             << QStringList{shalom, ":", "hi there"};
    QTest::newRow("Hebrew chat from Ann") << false << ShownText::chatLine(QStringLiteral("Ann: ") + shalom + u'!')
                                          << QStringList{"Ann", ":", shalom};
    // A long line sets apart only the texts that need it: the same order.
    const QString longText = QStringLiteral("hi there ").repeated(300);
    // Over 2700 characters, so the pane cuts it into blocks; the pieces looked for are at its
    // start, on the first line of the first block.
    QTest::newRow("long chat from a Hebrew name")
        << false << ShownText::chatLine(shalom + QStringLiteral(": ") + longText) << QStringList{shalom, ":", "hi there"};
    QTest::newRow("long Hebrew chat from Ann")
        << false << ShownText::chatLine(QStringLiteral("Ann: ") + shalom + QStringLiteral("! ") + longText)
        << QStringList{"Ann", ":", shalom};
    QTest::newRow("own line, Hebrew name")
        << false << ShownText::name(shalom) + QStringLiteral(": ") + ShownText::said(QStringLiteral("ok"))
        << QStringList{shalom, ":", "ok"};
}

// A right-to-left name or chat text is painted as one piece in its place: the
// program's words around it keep their order, and the pane's text and a copy
// of it are the line as it came.
void MainWindowTest::peerTextsKeepTheWordsAroundThemInPlace()
{
    QFETCH(bool, status);
    QFETCH(tolvane::ShownText, line);
    QFETCH(QStringList, pieces);
    TextPane pane;
    pane.resize(433, 249);
    pane.show();
    QVERIFY(QTest::qWaitForWindowExposed(&pane));
    if (status)
        pane.appendStatusEntry(line);
    else
        pane.appendTranscriptLine(line);
    // Lets the layout and painting caused by the new line finish, since the positions are read
    // from the layout.
    QCoreApplication::processEvents();
    QVERIFY(paintedInOrder(pane.document()->begin(), pieces));

    // The line's plain text has no isolates, so equality here shows that what the pane adds for
    // display stays out of its text.
    const QString kept = status ? line.text() : line.text() + QStringLiteral("\r\n");
    QCOMPARE(pane.text(), kept);
    pane.selectAll();
    pane.copy();
    QCOMPARE(QGuiApplication::clipboard()->text(), status ? line.text() : line.text() + u'\n');

    // Without the isolates the same line is painted out of order.
    if (QTest::currentDataTag() == QLatin1String("joined")) {
        // A control run with the plain string: it shows that paintedInOrder can tell a wrong order
        // from a right one, so the result above means something.
        TextPane plain;
        plain.resize(433, 249);
        plain.show();
        QVERIFY(QTest::qWaitForWindowExposed(&plain));
        plain.appendStatusEntry(line.text());
        QCoreApplication::processEvents();
        QVERIFY(!paintedInOrder(plain.document()->begin(), pieces));
    }
}

// The keyboard moves a caret through a pane and selects in it, and a line that
// arrives meanwhile leaves the caret and the selection where the user put them.
void MainWindowTest::keyboardReadsThePaneAndArrivalsKeepTheSelection()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    for (TextPane* pane : {w.txtDialog, w.txtStatus}) {
        for (int i = 0; i < 40; ++i) {
            if (pane == w.txtDialog)
                pane->appendTranscriptLine(QStringLiteral("Ann: line %1").arg(i));
            else
                pane->appendStatusEntry(QStringLiteral("entry %1").arg(i));
        }
        pane->setFocus();
        QTRY_VERIFY(pane->hasFocus());
        QVERIFY(pane->textCursor().atEnd());
        QTest::keyClick(pane, Qt::Key_Home, Qt::ControlModifier);
        QCOMPARE(pane->textCursor().position(), 0);
        QTest::keyClick(pane, Qt::Key_Down);
        QCOMPARE(pane->textCursor().blockNumber(), 1);
        QTest::keyClick(pane, Qt::Key_Down, Qt::ShiftModifier);
        QTest::keyClick(pane, Qt::Key_End, Qt::ShiftModifier);
        const QTextCursor selected = pane->textCursor();
        const QString selection = selected.selectedText();
        // Qt separates blocks in selected text with U+2029, not with a line feed.
        QCOMPARE(selection, pane == w.txtDialog ? QStringLiteral("Ann: line 1\u2029Ann: line 2")
                                                : QStringLiteral("entry 1\u2029entry 2"));
        const int value = pane->verticalScrollBar()->value();

        // Focus in the pane: a new line leaves the selection and the view.
        if (pane == w.txtDialog)
            pane->appendTranscriptLine(QStringLiteral("Bob: news"));
        else
            pane->appendStatusEntry(QStringLiteral("news"));
        // Anchor and position are compared separately. If they were swapped, the same text would
        // be selected but the next Shift key would move the other end.
        QCOMPARE(pane->textCursor().anchor(), selected.anchor());
        QCOMPARE(pane->textCursor().position(), selected.position());
        QCOMPARE(pane->textCursor().selectedText(), selection);
        // Keeping the selection is not enough: the view must not scroll away from what the user is
        // reading.
        QCOMPARE(pane->verticalScrollBar()->value(), value);
        QVERIFY(pane->text().endsWith(pane == w.txtDialog ? QStringLiteral("Bob: news\r\n") : QStringLiteral("news")));

        // Focus elsewhere: the selection still stays.
        w.txtMessage->setFocus();
        QTRY_VERIFY(w.txtMessage->hasFocus());
        // Either pane takes status entries, so one call serves both here, even for the transcript.
        pane->appendStatusEntry(QStringLiteral("more"));
        QCOMPARE(pane->textCursor().selectedText(), selection);

        // Caret moved but nothing selected, and focus elsewhere: the pane follows the end again.
        QTextCursor caret = pane->textCursor();
        // clearSelection() leaves the caret where it was, in the middle of the text, so its move
        // to the end below is the pane's doing.
        caret.clearSelection();
        pane->setTextCursor(caret);
        pane->appendStatusEntry(QStringLiteral("last"));
        // The pane follows its end when it has neither the focus nor a selection. Either one on
        // its own holds the caret in place.
        QVERIFY(pane->textCursor().atEnd());
        QCOMPARE(pane->verticalScrollBar()->value(), pane->verticalScrollBar()->maximum());
    }
}

// Appending a long line lays out only the blocks in view, not the whole line.
void MainWindowTest::longLineIsLaidOutOnlyInView()
{
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    w.txtDialog->appendTranscriptLine(QStringLiteral("Ann: before"));
    // 1 << 20 is 1048576 characters without a space. The short lines before and after show that
    // ordinary lines next to it behave as usual.
    w.txtDialog->appendTranscriptLine(QStringLiteral("Ann: ") + QString(1 << 20, u'x'));
    w.txtDialog->appendTranscriptLine(QStringLiteral("Ann: after"));
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
    QTextDocument* doc = w.txtDialog->document();
    // Confirms that the line was cut into many blocks. With a few large ones the count of laid-out
    // blocks would say nothing.
    QVERIFY(doc->blockCount() > 1000);
    int laidOut = 0;
    for (QTextBlock block = doc->begin(); block.isValid(); block = block.next())
        laidOut += block.layout()->lineCount() > 0;
    // A block that has not been laid out reports no lines. 20 leaves room for the visible blocks
    // and a few around them.
    QVERIFY2(laidOut < 20, qPrintable(QString::number(laidOut)));
    QCOMPARE(w.txtDialog->verticalScrollBar()->value(), w.txtDialog->verticalScrollBar()->maximum());
    // The end is what the pane shows.
    QVERIFY(w.txtDialog->cursorForPosition(QPoint(0, 0)).blockNumber() > doc->blockCount() - 20);
}

// What the accessibility layer reports when lines arrive while the user types
// in Comment: a notification (the role screen readers speak whatever has the
// focus) with the lines. (Qt's own report of the text inserted into a pane
// needs a connected screen reader, which a headless run has not.)
void MainWindowTest::newLinesReachScreenReaders()
{
    // Declared before the window, so the directory outlives it, and it keeps the room's settings
    // file away from the user's own.
    QTemporaryDir dir;
    frmMain w;
    auto* room = new tolvane::WindowRoom(w, dir.filePath(QStringLiteral("brisolo.ini")));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(w.txtMessage->hasFocus());
    QAccessibleInterface* notice = QAccessible::queryAccessibleInterface(w.announcer);
    QCOMPARE(notice->role(), QAccessible::Notification);
    QCOMPARE(notice->parent(), QAccessible::queryAccessibleInterface(&w));
    QVERIFY(!(w.announcer->focusPolicy() & Qt::TabFocus));
    QSignalSpy announced(w.announcer, &Announcer::announced);

    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    // Both lines are added before the event loop runs, so they fall into the same gathering
    // period, although they go to different panes.
    room->appendTranscript(tolvane::ShownText::chatLine(QStringLiteral("Ann: hello")));
    room->appendStatus(tolvane::ShownText::name(shalom) + QStringLiteral(" joined."));
    // Both lines go out together in one notification, shown anew, on one line.
    QVERIFY(announced.wait());
    const QString both = QStringLiteral("Ann: hello; ") + shalom + QStringLiteral(" joined.");
    // takeFirst() empties the record, so the next wait deals with a new announcement.
    QCOMPARE(announced.takeFirst().at(0).toString(), both);
    QCOMPARE(notice->text(QAccessible::Name), both);
    QVERIFY(!notice->state().invisible);
    // The announcement must not take the focus from the box the user is typing in.
    QVERIFY(w.txtMessage->hasFocus());

    // A flood of lines costs the reader one bounded notification.
    for (int i = 0; i < 5000; ++i)
        room->appendTranscript(tolvane::ShownText::chatLine(QStringLiteral("Eve: flood %1").arg(i)));
    QVERIFY(announced.wait());
    const QString flood = announced.takeFirst().at(0).toString();
    // The text may exceed kMostChars by two characters at most. The checks below show that it
    // keeps the beginning of the flood and ends in an ellipsis.
    QVERIFY(flood.size() <= Announcer::kMostChars + 2);
    QVERIFY(flood.startsWith(QStringLiteral("Eve: flood 0; Eve: flood 1; ")));
    QVERIFY(flood.endsWith(QChar(0x2026)));
    // Nothing follows for three gathering periods: the rest of the flood is left out and not
    // queued for later.
    QVERIFY(!announced.wait(3 * Announcer::kGatherMs));

    // A peer's direction controls, line breaks and control characters reach
    // the reader as nothing, or as a space.
    room->appendTranscript(tolvane::ShownText::chatLine(QStringLiteral("Ana B\u2067C\u2069: a\u2028b\tc\u202E!")));
    room->appendStatus(tolvane::ShownText::name(QStringLiteral("Pip\u2067X")) + QStringLiteral(" joined."));
    QVERIFY(announced.wait());
    // The line separator and the tab become a space each, while the isolates and the override
    // vanish without one: "B", control, "C" is heard as "BC".
    QCOMPARE(announced.takeFirst().at(0).toString(), QStringLiteral("Ana BC: a b c!; PipX joined."));
}

// Announced is only what the reader would otherwise miss: not the user's own
// line, and not a line of the pane the caret is in (the reader follows that
// pane itself).
void MainWindowTest::screenReaderHearsEachLineOnce()
{
    QTemporaryDir dir;
    frmMain w;
    auto* room = new tolvane::WindowRoom(w, dir.filePath(QStringLiteral("brisolo.ini")));
    w.show();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_VERIFY(w.txtMessage->hasFocus());
    QSignalSpy announced(w.announcer, &Announcer::announced);

    // Keys are sent to the name box directly, whether or not it has the focus. Moving the focus
    // back first makes the typed line come from the message box.
    QTest::keyClicks(w.txtName, QStringLiteral("Me"));
    w.txtMessage->setFocus();
    QTest::keyClicks(w.txtMessage, QStringLiteral("my own line"));
    QTest::keyClick(w.txtMessage, Qt::Key_Return);
    // The user's line did reach the transcript, so its absence from the announcements is a choice
    // and not a line that got lost.
    QVERIFY(w.txtDialog->text().endsWith(QStringLiteral("Me: my own line\r\n")));
    room->appendTranscript(tolvane::ShownText::chatLine(QStringLiteral("Ann: hello")));
    QVERIFY(announced.wait());
    // One announcement with Ann's line alone: the line typed just before it would otherwise have
    // been gathered into the same one.
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.takeFirst().at(0).toString(), QStringLiteral("Ann: hello"));

    // The caret in the transcript: its lines are the pane's to tell; the
    // status pane's still come as a notification.
    w.txtDialog->setFocus();
    QTRY_VERIFY(w.txtDialog->hasFocus());
    room->appendTranscript(tolvane::ShownText::chatLine(QStringLiteral("Bob: read by the pane")));
    room->appendStatus(QStringLiteral("Zed joined."));
    QVERIFY(announced.wait());
    QCOMPARE(announced.size(), 1);
    QCOMPARE(announced.takeFirst().at(0).toString(), QStringLiteral("Zed joined."));
    // Waits further periods so that a late announcement of Bob's line would still be caught.
    QVERIFY(!announced.wait(3 * Announcer::kGatherMs));
}

// What a screen reader gets of names and lines from peers: the text as it
// came, on one line where it is drawn on one, with no control characters and
// none of the isolates the window adds for the eye. The main window is a frame.
void MainWindowTest::screenReaderGetsTextWithoutControls()
{
    QTemporaryDir dir;
    frmMain w;
    auto* room = new tolvane::WindowRoom(w, dir.filePath(QStringLiteral("brisolo.ini")));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(QAccessible::queryAccessibleInterface(&w)->role(), QAccessible::Window);

    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    // Holds each kind of break together with isolates and a tab. CR LF, CR, LF, U+2028 and the tab
    // become one space each and the isolates go, which gives "Pi p q r st u".
    const QString raw = QStringLiteral("Pi\r\np\rq\nr\u2028s\u2068t\u2069\tu");
    tolvane::Room& r = room->room();
    r.roster().build(2);
    r.roster().setRow(1, raw);
    room->setHostLabel(raw);
    QAccessibleInterface* list = QAccessible::queryAccessibleInterface(w.lstConnections);
    QStringList rows;
    for (int i = 0; i < list->childCount(); ++i)
        rows << list->child(i)->text(QAccessible::Name);
    // Looks for the row among the list's children instead of at a fixed place, since the other row
    // is not of interest.
    QVERIFY2(rows.contains(QStringLiteral("Pi p q r st u")), qPrintable(rows.join(u'|')));
    QCOMPARE(QAccessible::queryAccessibleInterface(w.lblHost)->text(QAccessible::Name),
             QStringLiteral("Host: Pi p q r st u"));
    // Cleaning happens on the way to the screen and the reader. Code that compares or sends names
    // still gets the original from the roster.
    QCOMPARE(r.roster().row(1), raw); // the roster keeps the name as it came

    room->appendTranscript(tolvane::ShownText::chatLine(shalom + QStringLiteral(": hi ") + shalom));
    room->appendStatus(tolvane::ShownText::name(QStringLiteral("Ann")) + QStringLiteral(" joined."));
    for (TextPane* pane : {w.txtDialog, w.txtStatus}) {
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(pane)->textInterface();
        QVERIFY(text);
        const QString all = text->text(0, text->characterCount());
        QVERIFY2(!all.contains(QChar(0x2068)) && !all.contains(QChar(0x2069)), qPrintable(all));
        // The count a reader works with has to match the length of the text it is given, or its
        // offsets would run off the end.
        QCOMPARE(all.size(), text->characterCount());
        QString heard = all;
        // The reader's text may contain word joiners, which have no width and no sound. They are
        // taken out before comparing because they are not part of the line.
        heard.remove(QChar(0x2060));
        const QString expected = pane == w.txtDialog ? shalom + QStringLiteral(": hi ") + shalom + u'\n'
                                                     : QStringLiteral("Ann joined.");
        QCOMPARE(heard, expected);
        // The caret's offset is a place in that text: the line around it.
        int start = 0;
        int end = 0;
        // Offset 2 lies inside the one line of text. Whether the line comes with its break is left
        // open, hence the trimming.
        const QString line = text->textAtOffset(2, QAccessible::LineBoundary, &start, &end);
        QCOMPARE(line.trimmed().remove(QChar(0x2060)), expected.trimmed());
    }
}

// What a pane tells a screen reader as its text changes is the text its
// interface gives: none of the isolates the window adds for the eye, and
// offsets that are places in that text; Qt's text control tells nothing of
// its own. Both panes, a first status entry (which sets the pane's text
// anew), a later one, and a cleared pane.
void MainWindowTest::paneChangesReachScreenReadersWithoutControls()
{
    QTemporaryDir dir;
    frmMain w;
    auto* room = new tolvane::WindowRoom(w, dir.filePath(QStringLiteral("brisolo.ini")));
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));

    // One event as a reader would receive it: its kind, the offset it names and the text it says
    // was inserted.
    struct Told {
        QAccessible::Event type;
        int from;
        QString inserted;
    };
    QList<Told> told;
    for (TextPane* pane : {w.txtDialog, w.txtStatus}) {
        // Receives the pane's accessibility events in place of a connected reader. The pane is
        // captured by value because the loop variable changes, while the record is shared by both
        // panes.
        pane->readerListens = [&told, pane](QAccessibleEvent* event) {
            QVERIFY(event->object() == pane);
            if (event->type() == QAccessible::TextInserted) {
                auto* e = static_cast<QAccessibleTextInsertEvent*>(event);
                told.append({e->type(), e->changePosition(), e->textInserted()});
            } else if (event->type() == QAccessible::TextUpdated) {
                // An update replaces text, so it carries an inserted part like an insertion and is
                // recorded the same way.
                auto* e = static_cast<QAccessibleTextUpdateEvent*>(event);
                told.append({e->type(), e->changePosition(), e->textInserted()});
            } else {
                told.append({event->type(), 0, QString()});
            }
        };
    }
    // Qt's own control has no ear on the document: it would tell the
    // document's text, isolates and all.
    const auto controlListens = [](TextPane* pane) {
        // disconnect() returns true if there was a connection to remove, which makes it usable as
        // a question. It also removes what it finds.
        for (QObject* child : pane->children()) {
            if (child->inherits("QWidgetTextControl")
                && QObject::disconnect(pane->document(), &QTextDocument::contentsChange, child, nullptr))
                return true;
        }
        return false;
    };

    // Covers the embeddings, overrides and isolates by their bidirectional class. The three marks
    // in the default branch have the class of ordinary letters, so they have to be named one by
    // one.
    const auto steersDirection = [](QChar c) {
        switch (c.direction()) {
        case QChar::DirLRE: case QChar::DirRLE: case QChar::DirLRO: case QChar::DirRLO:
        case QChar::DirPDF: case QChar::DirLRI: case QChar::DirRLI: case QChar::DirFSI:
        case QChar::DirPDI:
            return true;
        default:
            return c == QChar(0x200E) || c == QChar(0x200F) || c == QChar(0x061C);
        }
    };
    const QString shalom = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    using tolvane::ShownText;
    struct Step {
        const char* what;
        TextPane* pane;
        std::function<void()> act;
        QString heard; // the inserted text without word joiners
    };
    // The steps run in this order on the same window and build on each other: the later status
    // entry needs the first one in place, and the line after clearing needs an emptied pane.
    const QList<Step> steps = {
        {"chat line", w.txtDialog,
         [&] { room->appendTranscript(ShownText::chatLine(shalom + QStringLiteral(": hi ") + shalom)); },
         shalom + QStringLiteral(": hi ") + shalom + u'\n'},
        {"first status entry", w.txtStatus,
         [&] { room->appendStatus(ShownText::name(shalom) + QStringLiteral(" joined.")); },
         shalom + QStringLiteral(" joined.")},
        {"later status entry", w.txtStatus,
         [&] { room->appendStatus(ShownText::name(QStringLiteral("Ann")) + QStringLiteral(" joined.")); },
         QStringLiteral("\nAnn joined.")},
        {"cleared transcript", w.txtDialog, [&] { room->clearTranscript(); }, QString()},
        {"line after clearing", w.txtDialog,
         [&] { room->appendTranscript(ShownText::chatLine(QStringLiteral("Bo: ") + shalom)); },
         QStringLiteral("Bo: ") + shalom + u'\n'},
    };
    // Each step starts with an empty record, so the events found belong to that step alone.
    for (const Step& step : steps) {
        told.clear();
        step.act();
        QVERIFY2(!told.isEmpty(), step.what);
        QAccessibleTextInterface* text = QAccessible::queryAccessibleInterface(step.pane)->textInterface();
        QString heard;
        for (const Told& t : std::as_const(told)) {
            QVERIFY2(std::none_of(t.inserted.cbegin(), t.inserted.cend(), steersDirection),
                     qPrintable(QLatin1String(step.what) + QLatin1String(": ") + t.inserted));
            // A removal has no inserted text to look up, so clearing the transcript ends with an
            // empty heard string, as its step expects.
            if (t.type == QAccessible::TextRemoved)
                continue;
            // Reads the pane's text back at the offset the event gave. A mismatch would mean that
            // the reader follows positions in a different text.
            QCOMPARE(text->text(t.from, t.from + int(t.inserted.size())), t.inserted);
            heard += t.inserted;
        }
        heard.remove(QChar(0x2060));
        QCOMPARE(heard, step.heard);
        // Asked after each step, because a change that sets the text anew could bring the
        // connection back.
        QVERIFY2(!controlListens(w.txtDialog) && !controlListens(w.txtStatus), step.what);
    }
}

void MainWindowTest::messageBoxSendsOnEnter()
{
    MessageBox box;
    QSignalSpy spy(&box, &MessageBox::enterPressed);
    QTest::keyClicks(&box, QStringLiteral("hello"));
    QTest::keyClick(&box, Qt::Key_Return);
    QTest::keyClick(&box, Qt::Key_Enter, Qt::KeypadModifier);
    QTest::keyClick(&box, Qt::Key_Return, Qt::ShiftModifier);
    // Return, Enter on the number pad and Shift+Return each send, and the text below shows that
    // none of them typed a line break.
    QCOMPARE(spy.count(), 3);
    QCOMPARE(box.text(), QStringLiteral("hello"));
    // Editing still works after the signals: sending does not clear the box by itself, so that is
    // up to whoever receives the signal.
    QTest::keyClick(&box, Qt::Key_Backspace);
    QTest::keyClicks(&box, QStringLiteral("!"));
    QCOMPARE(box.text(), QStringLiteral("hell!"));

    box.setText(QStringLiteral("a\r\nb"));
    QCOMPARE(box.toPlainText(), QStringLiteral("a\nb"));
    // Breaks are held as blocks in the document and come back from text() as CR LF, while
    // toPlainText() gives line feeds.
    QCOMPARE(box.text(), QStringLiteral("a\r\nb"));

    // Pasted characters that toPlainText() would change come back as typed.
    box.setText(QString());
    box.insertPlainText(QStringLiteral("no\u00a0break\u2028line\nnext\u2029last"));
    // The no-break space and U+2028 survive as they are. The line feed and U+2029 both start a new
    // block and so come back as CR LF.
    QCOMPARE(box.text(), QStringLiteral("no\u00a0break\u2028line\r\nnext\r\nlast"));
}

void MainWindowTest::peerNamesLookTheSameInOneLineControls_data()
{
    QTest::addColumn<QString>("name");
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");
    QTest::newRow("short") << QStringLiteral("Ann");
    // The markup must show letter by letter; read as rich text it would turn bold and try to load
    // a picture.
    QTest::newRow("markup") << QStringLiteral("<b>Boss</b> &amp; <img src=\"x.png\">");
    QTest::newRow("just wider than the label") << QStringLiteral("W").repeated(70);
    QTest::newRow("64 KiB") << QString(64 * 1024, u'x');
    QTest::newRow("characters of two units") << face.repeated(20000);
    // 40000 UTF-16 units but 20000 visible characters, so the length says little about the width.
    QTest::newRow("combining marks") << QStringLiteral("a\u0301").repeated(20000);
    // The first 300 characters take no width, so a cut at a small number of characters would leave
    // nothing to see where the whole name shows "Boss".
    QTest::newRow("starts with zero-width characters")
        << QString(300, QChar(0x200b)) + QStringLiteral("Boss ") + QString(64 * 1024, u'x');
    QTest::newRow("line feed") << QStringLiteral("Ann\nof the room");
    QTest::newRow("carriage return") << QStringLiteral("Ann\rof the room");
    QTest::newRow("line separator") << QStringLiteral("Ann\u2028of the room");
    // Has breaks at both ends and several in a row, for which the roster and the label still have
    // to give one line.
    QTest::newRow("all breaks") << QStringLiteral("\r\nAnn\r\n\r\u2029of\u2028the room\n");
}

// The host label and a roster row get only the start of a long name, and show
// the same picture as with the whole name; markup stays text. A name with line
// breaks shows on one line, as it would travel, though its row keeps it as it came.
void MainWindowTest::peerNamesLookTheSameInOneLineControls()
{
    QFETCH(QString, name);
    QTemporaryDir dir;
    frmMain w;
    auto* room = new tolvane::WindowRoom(w, dir.filePath(QStringLiteral("brisolo.ini")));
    room->setHostLabel(name);
    // Four rows with the name in the third. The reference model below has the same rows, with
    // "[Open]" for the free ones.
    room->room().roster().build(4);
    room->room().roster().setRow(2, name);
    QCOMPARE(room->room().roster().row(2), name);
    const QString oneLine = tolvane::nameOnOneLine(name);
    QCOMPARE(w.lblHost->textFormat(), Qt::PlainText);
    // The label shows the name as an isolate.
    const QString label = w.lblHost->text();
    QVERIFY(label.startsWith(QChar(0x2068)) && label.endsWith(QChar(0x2069)));
    // Takes off the opening and the closing isolate, which leaves the text as cut.
    const QString shown = label.sliced(1).chopped(1);
    // Either the name is shown in full, or what is shown is a beginning of it with one more
    // character at the end.
    QVERIFY(oneLine.startsWith(shown.chopped(1)) || shown == oneLine);
    // At most 4096 characters of the name and the one that closes a cut, however long the name is.
    QVERIFY(shown.size() <= 4097);

    // The same controls given the whole name, on one line and isolated, as Qt shows it.
    frmMain whole;
    const QString isolated = tolvane::ShownText::said(oneLine).isolated();
    whole.lblHost->setText(isolated);
    QStringListModel rows({QStringLiteral("[Open]"), QStringLiteral("[Open]"), isolated, QStringLiteral("[Open]")});
    whole.lstConnections->setModel(&rows);
    // Draws the whole text in each row, where the roster's own delegate cuts it first. The
    // pictures are equal only if the cut lies beyond what can be seen.
    whole.lstConnections->setItemDelegate(new WholeNameRows(whole.lstConnections));
    for (frmMain* window : {&w, &whole}) {
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
    }
    // Compares each pixel, so both windows have to be shown first and use the same control sizes
    // and fonts.
    QCOMPARE(w.lblHost->grab().toImage(), whole.lblHost->grab().toImage());
    QCOMPARE(w.lstConnections->viewport()->grab().toImage(), whole.lstConnections->viewport()->grab().toImage());
}

void MainWindowTest::segmentPixels()
{
    frmMain w;
    DrawingBoard& board = *w.picDraw;
    // 3615 by 2895 twips at 15 twips per pixel.
    QCOMPARE(board.image().size(), QSize(241, 193));
    QCOMPARE(nonWhitePixels(board.image()), 0);

    // The arguments are x1, y1, x2, y2 in twips and the colour number. Both end pixels belong to
    // the segment, so 0 to 150 twips covers 11 pixels.
    board.drawSegment(0, 15, 150, 15, 255); // red, pixels (0,1) to (10,1)
    board.drawSegment(300, 0, 300, 450, 16711680); // blue, pixels (20,0) to (20,30)
    const QImage img = board.image();
    for (int x = 0; x <= 10; ++x)
        QCOMPARE(img.pixelColor(x, 1), QColor(255, 0, 0));
    QCOMPARE(img.pixelColor(11, 1), QColor(Qt::white));
    // The rows above and below stay white: the segment is one pixel thick and not smoothed at its
    // edges.
    QCOMPARE(img.pixelColor(5, 0), QColor(Qt::white));
    QCOMPARE(img.pixelColor(5, 2), QColor(Qt::white));
    for (int y = 0; y <= 30; ++y)
        QCOMPARE(img.pixelColor(20, y), QColor(0, 0, 255));
    QCOMPARE(img.pixelColor(20, 31), QColor(Qt::white));
    // The two segments do not touch, x 0 to 10 and x 20, so their 11 and 31 pixels simply add up.
    QCOMPARE(nonWhitePixels(img), 11 + 31);

    // A diagonal in a mixed colour stays one pixel wide and in that colour.
    board.clearBoard();
    board.drawSegment(450, 450, 1200, 1200, 16512); // brown (128, 64, 0)
    const QImage diag = board.image();
    for (int i = 30; i <= 80; ++i)
        QCOMPARE(diag.pixelColor(i, i), QColor(128, 64, 0));
    // From 450 to 1200 twips is pixel 30 to 80, which is 51 with both ends. More would mean
    // smoothing or a thicker pen.
    QCOMPARE(nonWhitePixels(diag), 51);

    // What is drawn survives being shown and covered.
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCOMPARE(board.grab().toImage().pixelColor(50, 50), QColor(128, 64, 0));
}

void MainWindowTest::equalEndsDrawADot()
{
    DrawingBoard board;
    board.resize(241, 193);
    // 450 and 600 twips are pixel 30, 40. A segment without length must still leave its one pixel,
    // which is how a click without a drag shows.
    board.drawSegment(450, 600, 450, 600, 0);
    const QImage img = board.image();
    QCOMPARE(nonWhitePixels(img), 1);
    QCOMPARE(img.pixelColor(30, 40), QColor(0, 0, 0));

    // Twips that are not whole pixels go to the nearest pixel.
    board.clearBoard();
    // 457 / 15 is 30.47 and goes to 30, and 608 / 15 is 40.53 and goes to 41. Cutting off the
    // fraction would put the dot one row too high.
    board.drawSegment(457, 608, 457, 608, 255);
    QCOMPARE(nonWhitePixels(board.image()), 1);
    QCOMPARE(board.image().pixelColor(30, 41), QColor(255, 0, 0));
}

void MainWindowTest::farEndsAreClipped()
{
    DrawingBoard board;
    board.resize(241, 193);
    // A drag that left the canvas: the part inside is drawn, nothing breaks.
    board.drawSegment(1500, 1500, -1e9f, 1500, 0);
    // 3e38 is close to the largest float. Converting such a value to an integer pixel without
    // clipping would overflow.
    board.drawSegment(1500, 1500, 3e38f, 3e38f, 0);
    // Both ends are at pixel -2000, far off the canvas on the same side, so there is nothing to
    // draw.
    board.drawSegment(-30000, -30000, -30000, -30000, 0);
    const QImage img = board.image();
    // The first segment runs left from pixel 100, 100, so it must reach the edge at the height
    // where it started even though its end is far outside.
    for (int x = 0; x <= 100; ++x)
        QCOMPARE(img.pixelColor(x, 100), QColor(0, 0, 0));
    QCOMPARE(img.pixelColor(101, 101), QColor(0, 0, 0)); // the diagonal
    QCOMPARE(img.pixelColor(150, 150), QColor(0, 0, 0));
}

void MainWindowTest::clearBoard()
{
    DrawingBoard board;
    board.resize(241, 193);
    // From corner to corner: 3600 and 2880 twips are pixels 240 and 192, the last ones of the
    // canvas.
    board.drawSegment(0, 0, 3600, 2880, 65280);
    QVERIFY(nonWhitePixels(board.image()) > 0);
    board.clearBoard();
    QCOMPARE(nonWhitePixels(board.image()), 0);
    QCOMPARE(board.image().size(), QSize(241, 193));
}

// The host keeps the board's "[Board]" line until the canvas changes: every
// way the canvas changes makes it anew, and nothing else does.
void MainWindowTest::boardLineFollowsTheCanvas()
{
    frmMain w;
    DrawingBoard& board = *w.picDraw;
    tolvane::BoardLineCache cache;
    // Builds the line from the canvas each time without the cache, as the value the cache has to
    // agree with.
    const auto fresh = [&] { return tolvane::makeLine(tolvane::TagId::Board, tolvane::boardPayload(board.boardPicture())); };

    const QString blank = cache.line(board.boardPicture());
    QCOMPARE(blank, fresh());
    // Compares the addresses of the characters, not the text. An equal text at another address
    // would mean that the line had been built again.
    QVERIFY(cache.line(board.boardPicture()).constData() == blank.constData());
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    // Showing the window paints the board but does not change the picture, so the kept line stays
    // valid.
    QVERIFY(cache.line(board.boardPicture()).constData() == blank.constData());

    board.drawSegment(0, 15, 150, 15, 255);
    const QString drawn = cache.line(board.boardPicture());
    QVERIFY(drawn != blank);
    QCOMPARE(drawn, fresh());
    QVERIFY(cache.line(board.boardPicture()).constData() == drawn.constData());

    board.drawSegment(300, 300, 300, 300, 16711680);
    QCOMPARE(cache.line(board.boardPicture()), fresh());
    QVERIFY(cache.line(board.boardPicture()) != drawn);

    board.clearBoard();
    // The cleared canvas equals the first one, so the text must too. It is compared by value
    // because the line may have been built anew.
    QCOMPARE(cache.line(board.boardPicture()), blank);

    QImage red(241, 193, QImage::Format_RGB32);
    red.fill(Qt::red);
    board.setBoardPicture(red);
    QCOMPARE(cache.line(board.boardPicture()), fresh());
    // Built from the picture that was handed in, so this also shows that the board stores it
    // without changing a pixel.
    QCOMPARE(cache.line(board.boardPicture()), tolvane::makeLine(tolvane::TagId::Board, tolvane::boardPayload(red)));
}

void MainWindowTest::segmentRepaintsOnlyItsRectangle()
{
    WatchedBoard board;
    board.resize(241, 193);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    QTRY_VERIFY(!board.painted.isEmpty());
    // Gives repaints that are still queued from showing the window a chance to run, so they are
    // not counted with the drawing below.
    QTest::qWait(0);
    board.painted = QRegion();

    board.drawSegment(150, 300, 600, 450, 0); // pixels (10,20) to (40,30)
    QTRY_VERIFY(!board.painted.isEmpty());
    // The rectangle includes both end pixels, hence 31 by 11. Painting less than this is fine,
    // painting outside it is not.
    QVERIFY2(QRect(10, 20, 31, 11).contains(board.painted.boundingRect()),
             qPrintable(QStringLiteral("%1,%2 %3x%4")
                            .arg(board.painted.boundingRect().x())
                            .arg(board.painted.boundingRect().y())
                            .arg(board.painted.boundingRect().width())
                            .arg(board.painted.boundingRect().height())));
    QCOMPARE(board.grab().toImage().pixelColor(40, 30), QColor(0, 0, 0));
}

void MainWindowTest::strokesShowAsStoredInEveryDirection_data()
{
    QTest::addColumn<int>("dx");
    QTest::addColumn<int>("dy");
    QTest::addColumn<int>("step"); // pixels per segment, as a drag makes them
    // Three step lengths times the eight directions give 24 rows; 0, 0 is left out because it
    // would not move.
    for (int step : {1, 2, 5}) {
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                if (dx != 0 || dy != 0)
                    QTest::addRow("%+d,%+d by %d", dx, dy, step) << dx << dy << step;
            }
        }
    }
}

void MainWindowTest::strokesShowAsStoredInEveryDirection()
{
    QFETCH(int, dx);
    QFETCH(int, dy);
    QFETCH(int, step);
    DrawingBoard board;
    board.resize(241, 193);
    board.show();
    QVERIFY(QTest::qWaitForWindowExposed(&board));
    // Waits until the blank board is on screen, so that a difference found later comes from the
    // stroke.
    QTRY_COMPARE(differingPixels(onScreen(board), board.image()), 0);

    // A stroke of 60 pixels from the middle, cut into segments as a drag cuts it.
    QPoint at(120, 96);
    // 60, 30 or 12 segments depending on the step. The stroke ends at most 60 pixels from the
    // middle, x 60 to 180 and y 36 to 156, so it stays on the canvas.
    for (int i = 0; i < 60 / step; ++i) {
        const QPoint next = at + QPoint(dx, dy) * step;
        board.drawSegment(at.x() * 15.0f, at.y() * 15.0f, next.x() * 15.0f, next.y() * 15.0f, 0);
        at = next;
    }
    // 60 steps and the starting pixel. Neighbouring segments share an end pixel, which must not be
    // missed or widened in any direction.
    QCOMPARE(nonWhitePixels(board.image()), 61);
    // Fails if the repainted area is smaller than what was drawn: the stored picture would be
    // right while the screen keeps old pixels.
    QTRY_COMPARE(differingPixels(onScreen(board), board.image()), 0);
}

// The signal gives the button as 1 for left, 2 for right and 4 for middle, and the modifier keys
// as a sum with Shift 1, Ctrl 2 and Alt 4. Ctrl with Alt is therefore 6.
void MainWindowTest::mouseDown_data()
{
    QTest::addColumn<int>("button");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("expectedButton");
    QTest::addColumn<int>("expectedShift");
    QTest::newRow("left") << int(Qt::LeftButton) << int(Qt::NoModifier) << QPointF(10, 20) << 1 << 0;
    QTest::newRow("right, shift") << int(Qt::RightButton) << int(Qt::ShiftModifier)
                                  << QPointF(0, 0) << 2 << 1;
    QTest::newRow("middle, ctrl+alt") << int(Qt::MiddleButton)
                                      << int(Qt::ControlModifier | Qt::AltModifier)
                                      << QPointF(240, 192) << 4 << 6;
    // 10.5 and 0.25 pixels are 157.5 and 3.75 twips, so the fraction must survive until after the
    // multiplication.
    QTest::newRow("fraction of a pixel") << int(Qt::LeftButton) << int(Qt::NoModifier)
                                         << QPointF(10.5, 0.25) << 1 << 0;
}

void MainWindowTest::mouseDown()
{
    QFETCH(int, button);
    QFETCH(int, modifiers);
    QFETCH(QPointF, pos);
    QFETCH(int, expectedButton);
    QFETCH(int, expectedShift);
    DrawingBoard board;
    board.resize(241, 193);
    QSignalSpy spy(&board, &DrawingBoard::mouseDown);
    const auto b = Qt::MouseButton(button);
    sendMouse(&board, QEvent::MouseButtonPress, pos, b, b, Qt::KeyboardModifiers(modifiers));
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), expectedButton);
    QCOMPARE(spy.at(0).at(1).toInt(), expectedShift);
    QCOMPARE(spy.at(0).at(2).toFloat(), float(pos.x() * 15));
    QCOMPARE(spy.at(0).at(3).toFloat(), float(pos.y() * 15));

    // A second button pressed while the first is held reports the new one.
    sendMouse(&board, QEvent::MouseButtonPress, pos, Qt::RightButton, b | Qt::RightButton,
              Qt::NoModifier);
    QCOMPARE(spy.count(), 2);
    // The event also says that both buttons are held; the signal is to name the one just pressed,
    // the right one, as 2.
    QCOMPARE(spy.at(1).at(0).toInt(), 2);
}

// A move reports the sum of the buttons held, where a press reports the single new one: right and
// middle give 2 + 4 = 6. A move without a button gives no signal at all.
void MainWindowTest::mouseMove_data()
{
    QTest::addColumn<int>("buttons");
    QTest::addColumn<int>("modifiers");
    QTest::addColumn<QPointF>("pos");
    QTest::addColumn<int>("expectedButtons"); // 0: no signal
    QTest::addColumn<int>("expectedShift");
    QTest::newRow("left") << int(Qt::LeftButton) << 0 << QPointF(100, 50) << 1 << 0;
    QTest::newRow("left+right") << int(Qt::LeftButton | Qt::RightButton) << 0 << QPointF(1, 1)
                                << 3 << 0;
    QTest::newRow("right+middle, shift") << int(Qt::RightButton | Qt::MiddleButton)
                                         << int(Qt::ShiftModifier) << QPointF(1, 1) << 6 << 1;
    QTest::newRow("all three") << int(Qt::LeftButton | Qt::RightButton | Qt::MiddleButton) << 0
                               << QPointF(1, 1) << 7 << 0;
    // A drag may leave the board. The position goes out unclipped, here as -30 and -52.5 twips,
    // and the drawing code does the clipping.
    QTest::newRow("outside, negative") << int(Qt::LeftButton) << int(Qt::ControlModifier)
                                       << QPointF(-2, -3.5) << 1 << 2;
    QTest::newRow("outside, beyond") << int(Qt::LeftButton) << 0 << QPointF(500, 400) << 1 << 0;
    QTest::newRow("no button") << 0 << 0 << QPointF(5, 5) << 0 << 0;
}

void MainWindowTest::mouseMove()
{
    QFETCH(int, buttons);
    QFETCH(int, modifiers);
    QFETCH(QPointF, pos);
    QFETCH(int, expectedButtons);
    QFETCH(int, expectedShift);
    DrawingBoard board;
    board.resize(241, 193);
    QSignalSpy spy(&board, &DrawingBoard::mouseMove);
    sendMouse(&board, QEvent::MouseMove, pos, Qt::NoButton, Qt::MouseButtons(buttons),
              Qt::KeyboardModifiers(modifiers));
    if (expectedButtons == 0) {
        QCOMPARE(spy.count(), 0);
        // Returns early because there is no recorded signal to read arguments from.
        return;
    }
    QCOMPARE(spy.count(), 1);
    QCOMPARE(spy.at(0).at(0).toInt(), expectedButtons);
    QCOMPARE(spy.at(0).at(1).toInt(), expectedShift);
    QCOMPARE(spy.at(0).at(2).toFloat(), float(pos.x() * 15));
    QCOMPARE(spy.at(0).at(3).toFloat(), float(pos.y() * 15));
}

// Creates a full QApplication, which the widgets, fonts, clipboard and screen grabs used here
// need.
QTEST_MAIN(MainWindowTest)
#include "tst_mainwindow.moc"
