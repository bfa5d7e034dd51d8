// The program's catalogues, the layout direction they set, and the wire, which
// no language changes.

#include "app/Languages.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/DrawingBoard.h"
#include "net/Room.h"
#include "support/ScriptedSocket.h"

#include <QApplication>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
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

    ScriptedSocket& member() { return static_cast<ScriptedSocket&>(room->room().net.sckConnect()); }
};

void sendMouse(QWidget* w, QEvent::Type type, QPoint pos, Qt::MouseButton button,
               Qt::MouseButtons buttons)
{
    QMouseEvent e(type, QPointF(pos), QPointF(w->mapToGlobal(pos)), button, buttons,
                  Qt::NoModifier);
    QApplication::sendEvent(w, &e);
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

QTEST_MAIN(LanguagesTest)
#include "tst_languages.moc"
