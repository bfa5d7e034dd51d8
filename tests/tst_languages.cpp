// The program's catalogues, the layout direction they set, and the wire, which
// no language changes.

#include "app/Languages.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "app/frmPassword.h"
#include "features/DrawingBoard.h"
#include "features/MessageBox.h"
#include "features/TextPane.h"
#include "net/Room.h"
#include "settings/frmPorts.h"
#include "support/ScriptedSocket.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QtMath>
#include <memory>

using tolvane::test::ScriptedFactory;
using tolvane::test::ScriptedSocket;

namespace {

const QStringList kLanguages = {QStringLiteral("de"), QStringLiteral("fr"), QStringLiteral("es"),
                                QStringLiteral("it"), QStringLiteral("pt_BR"), QStringLiteral("nl"),
                                QStringLiteral("pl"), QStringLiteral("ru"), QStringLiteral("uk"),
                                QStringLiteral("tr"), QStringLiteral("ja"), QStringLiteral("zh_CN"),
                                QStringLiteral("ar"), QStringLiteral("he")};

// A shown main window over scripted sockets, joined to a (scripted) host.
struct JoinedWindow {
    QTemporaryDir dir;
    ScriptedFactory sockets;
    std::unique_ptr<frmMain> w;
    tolvane::WindowRoom* room = nullptr;

    JoinedWindow()
    {
        w = std::make_unique<frmMain>();
        room = new tolvane::WindowRoom(*w, dir.filePath(QStringLiteral("brisolo.ini")),
                                       sockets.factory());
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qWarning("the main window was not exposed");
        w->txtName->setText(QStringLiteral("Ann"));
        w->txtIP->setText(QStringLiteral("127.0.0.1"));
        QTest::mouseClick(w->cmdConnect, Qt::LeftButton);
        member().peerConnects();
    }

    ScriptedSocket& member() { return static_cast<ScriptedSocket&>(room->room().net().sckConnect()); }
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
}

// The main window and its two dialogs, made in the language installed now.
struct Windows {
    tolvane::Settings settings{600, 700, 8};
    frmMain main;
    frmPorts ports{settings, {}};
    frmPassword password;

    QList<QWidget*> all() { return {&main, &ports, &password}; }
};

// Where each control of a window stands, by name; not the focus mark, which
// stands wherever the focus is.
QHash<QString, QRect> placesIn(QWidget& window)
{
    QHash<QString, QRect> places;
    for (QWidget* child : window.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (!child->objectName().isEmpty() && !child->isWindow()
            && child->objectName() != QLatin1String("focusMark"))
            places.insert(child->objectName(), child->geometry());
    }
    return places;
}

// The focus chain from a control on, by name, once around.
QStringList focusChain(QWidget* from)
{
    QStringList names;
    QWidget* w = from;
    do {
        if (w->focusPolicy() & Qt::TabFocus)
            names.append(w->objectName());
        w = w->nextInFocusChain();
    } while (w != from && names.size() < 200);
    return names;
}

// What the window sends for its join and a stroke across the board's left part.
QStringList joinAndStroke(QImage* drawn)
{
    JoinedWindow joined;
    DrawingBoard* board = joined.w->picDraw;
    const QList<QPoint> points = {{10, 20}, {40, 20}, {40, 70}};
    sendMouse(board, QEvent::MouseButtonPress, points.first(), Qt::LeftButton, Qt::LeftButton);
    for (qsizetype i = 1; i < points.size(); ++i)
        sendMouse(board, QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
    sendMouse(board, QEvent::MouseButtonRelease, points.last(), Qt::LeftButton, Qt::NoButton);
    const auto lineCount = [&joined] {
        return joined.member().sent.filter(QStringLiteral("[Line] ")).size();
    };
    if (!QTest::qWaitFor([&] { return lineCount() == 3; }, 5000))
        qWarning("the stroke did not go out");
    *drawn = board->image();
    return joined.member().sent;
}

} // namespace

class LanguagesTest : public QObject {
    Q_OBJECT
private slots:
    void cleanup() { tolvane::languages::install(QLocale(QLocale::English)); }
    void catalogues_data();
    void catalogues();
    void fallsBackToEnglish();
    void strokeUnmirroredUnderRtl();
    void mirroredUnderRtl_data();
    void mirroredUnderRtl();
    void boardMenuFollowsTheWindow_data();
    void boardMenuFollowsTheWindow();
    void freeRowsInTheUsersLanguage();
    void busyNoticeNamesTheButton_data() { catalogues_data(); }
    void busyNoticeNamesTheButton();
    void panesStartOnTheLeadingSide_data();
    void panesStartOnTheLeadingSide();
};

void LanguagesTest::catalogues_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    for (const QString& language : kLanguages) {
        const bool rtl = language == QLatin1String("ar") || language == QLatin1String("he");
        QTest::newRow(qPrintable(language)) << language << (rtl ? Qt::RightToLeft : Qt::LeftToRight);
    }
}

// Each language has its catalogue compiled in, chosen by its locale, and Qt
// lays the windows out in the direction the catalogue names.
void LanguagesTest::catalogues()
{
    QFETCH(QString, language);
    QFETCH(Qt::LayoutDirection, direction);
    QVERIFY(tolvane::languages::available().contains(language));
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    QCOMPARE(QGuiApplication::layoutDirection(), direction);
    // A window made now takes the direction; the board never does.
    frmMain w;
    QCOMPARE(w.layoutDirection(), direction);
    QCOMPARE(w.picDraw->layoutDirection(), Qt::LeftToRight);
}

// A language without a catalogue, and the plain C locale, leave the source
// English, laid out left to right; an English desktop that lists another
// language after English stays English.
void LanguagesTest::fallsBackToEnglish()
{
    for (const QLocale& locale : {QLocale(QLocale::Swedish), QLocale::c(),
                                  QLocale(QLocale::English, QLocale::UnitedStates)}) {
        tolvane::languages::install(QLocale(QLocale::Arabic));
        QCOMPARE(tolvane::languages::install(locale), QStringLiteral("en"));
        QCOMPARE(QGuiApplication::layoutDirection(), Qt::LeftToRight);
        QCOMPARE(tolvane::WindowRoom::exitQuestion(), QStringLiteral("Are you sure you want to exit?"));
    }
}

// A stroke drawn in a right-to-left window goes out with the coordinates it
// has in a left-to-right one, and lands on the same pixels.
void LanguagesTest::strokeUnmirroredUnderRtl()
{
    tolvane::languages::install(QLocale(QLocale::English));
    QImage english;
    const QStringList sentInEnglish = joinAndStroke(&english);
    QCOMPARE(sentInEnglish.filter(QStringLiteral("[Line] ")).size(), 3);

    tolvane::languages::install(QLocale(QLocale::Arabic));
    QCOMPARE(QGuiApplication::layoutDirection(), Qt::RightToLeft);
    QImage arabic;
    const QStringList sentInArabic = joinAndStroke(&arabic);
    QCOMPARE(sentInArabic, sentInEnglish);
    QVERIFY(arabic == english);
}

void LanguagesTest::mirroredUnderRtl_data()
{
    QTest::addColumn<QString>("language");
    QTest::newRow("ar") << QStringLiteral("ar");
    QTest::newRow("he") << QStringLiteral("he");
}

// Under a right-to-left language each control of the main window and of its
// dialogs stands where its mirror image stands in English; a caption that
// sizes itself keeps the edge it grows from. The tab order visits the same
// controls, so Tab runs the other way across the window.
void LanguagesTest::mirroredUnderRtl()
{
    QFETCH(QString, language);
    tolvane::languages::install(QLocale(QLocale::English));
    Windows english;
    tolvane::languages::install(QLocale(language));
    Windows mirrored;

    const QList<QWidget*> ltrWindows = english.all();
    const QList<QWidget*> rtlWindows = mirrored.all();
    for (qsizetype i = 0; i < ltrWindows.size(); ++i) {
        QWidget& ltr = *ltrWindows[i];
        QWidget& rtl = *rtlWindows[i];
        QCOMPARE(rtl.layoutDirection(), Qt::RightToLeft);
        QCOMPARE(rtl.size(), ltr.size());
        const int width = rtl.width();
        const QHash<QString, QRect> before = placesIn(ltr);
        const QHash<QString, QRect> after = placesIn(rtl);
        QCOMPARE(after.size(), before.size());
        for (auto it = before.cbegin(); it != before.cend(); ++it) {
            const QString where = rtl.objectName() + QLatin1Char('.') + it.key();
            const QRect was = it.value();
            const QRect now = after.value(it.key());
            auto* caption = rtl.findChild<QLabel*>(it.key(), Qt::FindDirectChildrenOnly);
            if (caption && !caption->text().isEmpty()) {
                // A caption's width is its language's: compare the edge it is
                // anchored by, the start of a left-aligned one, the end of a
                // right-aligned one.
                if (caption->alignment() & Qt::AlignRight)
                    QVERIFY2(now.left() == width - (was.x() + was.width()), qPrintable(where));
                else
                    QVERIFY2(now.x() + now.width() == width - was.x(), qPrintable(where));
                QVERIFY2(now.y() == was.y(), qPrintable(where));
            } else {
                const QRect mirror(width - was.x() - was.width(), was.y(), was.width(), was.height());
                QVERIFY2(now == mirror, qPrintable(where));
            }
        }
        QCOMPARE(focusChain(rtl.focusWidget() ? rtl.focusWidget() : &rtl),
                 focusChain(ltr.focusWidget() ? ltr.focusWidget() : &ltr));
    }

    // The sides, as a reader sees them.
    frmMain& w = mirrored.main;
    QCOMPARE(w.txtDialog->geometry(), QRect(259, 32, 433, 249));
    QVERIFY(w.txtDialog->x() > w.picDraw->x() + w.picDraw->width());
    QVERIFY(w.lstConnections->x() > w.txtMessage->x() + w.txtMessage->width());
    QVERIFY(w.txtName->x() + w.txtName->width() <= w.captionName->x());
    QVERIFY(w.exitPicture->x() < w.captionChat->x());
    for (QWidget* dialog : {static_cast<QWidget*>(&mirrored.ports),
                            static_cast<QWidget*>(&mirrored.password)}) {
        auto* ok = dialog->findChild<QPushButton*>(QStringLiteral("cmdOK"));
        auto* cancel = dialog->findChild<QPushButton*>(QStringLiteral("cmdCancel"));
        QVERIFY(ok->x() > cancel->x() + cancel->width());
        QCOMPARE(cancel->x(), dialog->width() - (3240 + 1215) / 15);
    }
    QVERIFY(mirrored.ports.txtFirstLocalPort->x() + mirrored.ports.txtFirstLocalPort->width()
            <= mirrored.ports.captionFirstLocalPort->x());
    // The board moves with the window but is not mirrored itself.
    QCOMPARE(w.picDraw->layoutDirection(), Qt::LeftToRight);
    QCOMPARE(w.picDraw->geometry(), QRect(700 - 448 - 241, 56, 241, 193));
}

// A row the host marks as free shows, and reads, in the user's language; the
// roster, and so the wire, keep "[Open]", and a member's name shows as it is.
void LanguagesTest::freeRowsInTheUsersLanguage()
{
    QCOMPARE(tolvane::languages::install(QLocale(QStringLiteral("de"))), QStringLiteral("de"));
    QTemporaryDir dir;
    frmMain w;
    auto* room = new tolvane::WindowRoom(w, dir.filePath(QStringLiteral("brisolo.ini")));
    tolvane::Roster& roster = room->room().roster();
    roster.build(3);
    roster.setRow(1, QStringLiteral("Bea"));
    QVERIFY(roster.isOpen(0) && !roster.isOpen(1) && roster.isOpen(2) && !roster.isOpen(3));
    QCOMPARE(roster.row(0), QStringLiteral("[Open]"));
    const QAbstractItemModel& shown = *w.lstConnections->model();
    for (int role : {int(Qt::DisplayRole), int(Qt::AccessibleTextRole)}) {
        QCOMPARE(shown.index(0, 0).data(role).toString(), QStringLiteral("[Frei]"));
        QCOMPARE(shown.index(1, 0).data(role).toString(), QStringLiteral("Bea"));
        QCOMPARE(shown.index(2, 0).data(role).toString(), QStringLiteral("[Frei]"));
    }
    roster.setRow(0, QStringLiteral("Cy"));
    QCOMPARE(shown.index(0, 0).data().toString(), QStringLiteral("Cy"));
}

// The busy notice says what the user cannot do yet: host, connect or change
// the port settings, whichever was pressed (English has one text for all).
void LanguagesTest::busyNoticeNamesTheButton()
{
    QFETCH(QString, language);
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    JoinedWindow joined;
    frmMain& w = *joined.w;
    QVERIFY(joined.room->room().busy());
    using Pressed = tolvane::WindowRoom::Pressed;
    const QList<std::pair<QPushButton*, Pressed>> buttons = {
        {w.cmdHost, Pressed::Host}, {w.cmdConnect, Pressed::Connect}, {w.cmdPorts, Pressed::PortSettings}};
    QStringList shown;
    for (const auto& [button, pressed] : buttons) {
        QTest::mouseClick(button, Qt::LeftButton);
        QMessageBox* box = nullptr;
        QTRY_VERIFY((box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())));
        QCOMPARE(box->text(), tolvane::WindowRoom::busyNotice(pressed));
        shown << box->text();
        box->done(QMessageBox::Ok);
        QTRY_VERIFY(!QApplication::activeModalWidget());
    }
    // The three differ in their second line only.
    QCOMPARE(QSet<QString>(shown.cbegin(), shown.cend()).size(), 3);
    for (const QString& text : std::as_const(shown)) {
        const QStringList lines = text.split(u'\n');
        const QStringList first = shown.first().split(u'\n');
        QCOMPARE(lines.size(), 4);
        QCOMPARE(lines[0], first[0]);
        QCOMPARE(lines[3], first[3]);
    }
    tolvane::languages::install(QLocale(QLocale::English));
    for (Pressed pressed : {Pressed::Host, Pressed::Connect, Pressed::PortSettings})
        QCOMPARE(tolvane::WindowRoom::busyNotice(pressed),
                 QStringLiteral("NOTIFICATION \n\nClose your Connection before hosting a chatroom.\n"
                                "Reason: One or more connections in used!"));
}

void LanguagesTest::panesStartOnTheLeadingSide_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("en") << QStringLiteral("en") << Qt::LeftToRight;
    QTest::newRow("ar") << QStringLiteral("ar") << Qt::RightToLeft;
    QTest::newRow("he") << QStringLiteral("he") << Qt::RightToLeft;
}

// Every line of a pane starts on the window's leading side, a wrapped one
// too, whatever its own direction: in a right-to-left window all start at the
// right, against the text's side of the pane, not the scroll bar's.
void LanguagesTest::panesStartOnTheLeadingSide()
{
    QFETCH(QString, language);
    QFETCH(Qt::LayoutDirection, direction);
    QCOMPARE(tolvane::languages::install(QLocale(language)), language);
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    TextPane& pane = *w.txtStatus;
    QCOMPARE(pane.layoutDirection(), direction);
    const QString hebrew = QStringLiteral("\u05E9\u05DC\u05D5\u05DD");
    pane.appendStatusEntry(tolvane::ShownText::name(QStringLiteral("Ana")) + QStringLiteral(": hello"));
    pane.appendStatusEntry(tolvane::ShownText::name(QStringLiteral("Ana")) + (QStringLiteral(" ") + hebrew));
    QStringList words;
    for (int i = 0; i < 30; ++i)
        words << hebrew;
    pane.appendStatusEntry(words.join(QLatin1Char(' '))); // wraps onto a second line

    const QImage shot = pane.viewport()->grab().toImage();
    const qreal ratio = shot.devicePixelRatio();
    const QRgb paper = shot.pixel(shot.width() / 2, shot.height() - 1);
    // The ink of each line of text: a band of rows with ink, and its sides.
    QList<QPair<int, int>> lines;
    bool inBand = false;
    for (int y = 0; y < shot.height(); ++y) {
        int left = shot.width(), right = -1;
        for (int x = 0; x < shot.width(); ++x) {
            if (shot.pixel(x, y) != paper) {
                left = qMin(left, x);
                right = qMax(right, x);
            }
        }
        if (right < 0) {
            inBand = false;
            continue;
        }
        if (!inBand)
            lines.append({left, right});
        lines.last() = {qMin(lines.last().first, left), qMax(lines.last().second, right)};
        inBand = true;
    }
    QCOMPARE(lines.size(), 4);
    // The document's margin and a glyph's side bearing.
    const int slack = qCeil((pane.document()->documentMargin() + 3) * ratio);
    for (const auto& [left, right] : lines) {
        const QByteArray where = QByteArray::number(left) + ".." + QByteArray::number(right);
        if (direction == Qt::RightToLeft)
            QVERIFY2(right >= shot.width() - slack, where.constData());
        else
            QVERIFY2(left <= slack, where.constData());
    }
}

void LanguagesTest::boardMenuFollowsTheWindow_data()
{
    QTest::addColumn<QString>("language");
    QTest::addColumn<Qt::LayoutDirection>("direction");
    QTest::newRow("en") << QStringLiteral("en") << Qt::LeftToRight;
    QTest::newRow("ar") << QStringLiteral("ar") << Qt::RightToLeft;
    QTest::newRow("he") << QStringLiteral("he") << Qt::RightToLeft;
}

// The board's context menu reads in the window's direction, though the board
// itself never turns round.
void LanguagesTest::boardMenuFollowsTheWindow()
{
    QFETCH(QString, language);
    QFETCH(Qt::LayoutDirection, direction);
    tolvane::languages::install(QLocale(language));
    frmMain w;
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QContextMenuEvent event(QContextMenuEvent::Mouse, QPoint(20, 20),
                            w.picDraw->mapToGlobal(QPoint(20, 20)));
    QApplication::sendEvent(w.picDraw, &event);
    QMenu* menu = w.picDraw->findChild<QMenu*>();
    QVERIFY(menu);
    QTRY_VERIFY(menu->isVisible());
    QCOMPARE(menu->layoutDirection(), direction);
    QCOMPARE(w.picDraw->layoutDirection(), Qt::LeftToRight);
    menu->close();
}

QTEST_MAIN(LanguagesTest)
#include "tst_languages.moc"
