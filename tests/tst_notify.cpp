// Desktop notifications of chat lines, checked against a notification service
// of the test's own on a private session bus: the program re-runs itself under
// dbus-run-session, so a desktop's own service never sees these calls.

#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/ChatNotifier.h"
#include "features/MessageBox.h"
#include "features/TextPane.h"
#include "net/Room.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDialog>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>
#include <vector>

using tolvane::ChatNotifier;

namespace {

// A chat line "name: text" from a sender whose name holds no ": ".
void arrive(tolvane::ChatNotifier& notifier, const QString& line)
{
    const tolvane::ShownText chat = tolvane::ShownText::chatLine(line);
    notifier.lineArrived(chat.sender(), chat.saidText());
}

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
constexpr int kWait = 5000;

struct Notified {
    QString appName;
    uint replaces = 0;
    QString icon;
    QString summary;
    QString body;
    QVariantMap hints;
    qint64 atMs = 0;
};

// The service's side: records every call in order and hands out ids.
class FakeNotifications : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList capabilities{QStringLiteral("body"), QStringLiteral("body-markup")};
    // Notify answers only when releaseAnswer() says so.
    bool holdAnswer = false;
    QList<Notified> notified;
    QList<uint> closed;
    // "Notify", "CloseNotification" and "GetCapabilities" as they came.
    QStringList calls;
    QElapsedTimer clock;

    FakeNotifications() { clock.start(); }

    void releaseAnswer()
    {
        m_heldOn.send(m_held);
        holdAnswer = false;
    }

public slots:
    uint Notify(const QString& appName, uint replacesId, const QString& appIcon, const QString& summary,
                const QString& body, const QStringList&, const QVariantMap& hints, int)
    {
        calls << QStringLiteral("Notify");
        notified.append({appName, replacesId, appIcon, summary, body, hints, clock.elapsed()});
        const uint id = replacesId != 0 ? replacesId : ++m_lastId;
        if (holdAnswer) {
            setDelayedReply(true);
            m_held = message().createReply(QVariant::fromValue(id));
            m_heldOn = connection();
        }
        return id;
    }
    void CloseNotification(uint id)
    {
        calls << QStringLiteral("CloseNotification");
        closed << id;
    }
    QStringList GetCapabilities()
    {
        calls << QStringLiteral("GetCapabilities");
        return capabilities;
    }

private:
    uint m_lastId = 40;
    QDBusMessage m_held;
    QDBusConnection m_heldOn{QString()};
};

// The fake service on a connection of its own, so the program's calls travel
// through the bus as they would to a real one.
class ServiceOnBus {
public:
    explicit ServiceOnBus(FakeNotifications& fake)
        : m_bus(QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("fake-service")))
    {
        m_registered = m_bus.registerObject(kPath, &fake, QDBusConnection::ExportAllSlots)
            && m_bus.registerService(kService);
    }
    ~ServiceOnBus()
    {
        m_bus.unregisterService(kService);
        m_bus.unregisterObject(kPath);
    }
    bool registered() const { return m_registered; }

private:
    QDBusConnection m_bus;
    bool m_registered = false;
};

// Every call the program made before this one has been answered and handled:
// the bus keeps each connection's messages in order.
void syncWithBus()
{
    QDBusConnection::sessionBus().interface()->isServiceRegistered(kService);
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
}

std::vector<QString> g_messages;

void recordMessage(QtMsgType, const QMessageLogContext&, const QString& message)
{
    g_messages.push_back(message);
}

} // namespace

class NotifyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void firstLineShowsSenderAndText_data();
    void firstLineShowsSenderAndText();
    void senderIsTheNameTheRoomToldOf();
    void linesWithinASecondMergeIntoOneReplacement();
    void becomingActiveWithdrawsAndSilences();
    void withdrawnWhileOnItsWay();
    void noServiceOrNoBusIsPassedOverSilently();
    void windowInTheBackgroundIsTold();

private:
    std::unique_ptr<FakeNotifications> m_fake;
    std::unique_ptr<ServiceOnBus> m_service;
};

void NotifyTest::initTestCase()
{
    registerFonts();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
}

void NotifyTest::init()
{
    m_fake = std::make_unique<FakeNotifications>();
    m_service = std::make_unique<ServiceOnBus>(*m_fake);
    QVERIFY(m_service->registered());
}

void NotifyTest::cleanup()
{
    m_service.reset();
    m_fake.reset();
}

void NotifyTest::firstLineShowsSenderAndText_data()
{
    QTest::addColumn<bool>("markup"); // the service reads bodies as markup
    QTest::addColumn<QString>("line");
    QTest::addColumn<QString>("summary");
    QTest::addColumn<QString>("body");
    const QString face = QString::fromUtf8("\xf0\x9f\x98\x80");
    const QString ellipsis(QChar(0x2026));
    QTest::newRow("plain") << true << "Pip: hello there" << "Pip" << "hello there";
    QTest::newRow("markup shows literally")
        << true << "Pip: <b>bold</b> & <a href=\"x\">&amp;</a> 'q'" << "Pip"
        << "&lt;b&gt;bold&lt;/b&gt; &amp; &lt;a href=&quot;x&quot;&gt;&amp;amp;&lt;/a&gt; 'q'";
    QTest::newRow("service without markup: sent as it is")
        << false << "Pip: <b>bold</b> & more" << "Pip" << "<b>bold</b> & more";
    QTest::newRow("text with a colon") << true << "Zoë: a: b" << "Zoë" << "a: b";
    QTest::newRow("markup in the name stays text") << true << "<i>Pip</i>: x" << "<i>Pip</i>" << "x";
    QTest::newRow("no name") << true << "just text" << "Tolvane" << "just text";
    QTest::newRow("empty text") << true << "Pip: " << "Pip" << "";
    QTest::newRow("text of 200 characters whole") << true << "Pip: " + QString(200, u'x') << "Pip"
                                                 << QString(200, u'x');
    QTest::newRow("the first 200 characters") << true << "Pip: " + QString(1 << 20, u'y') << "Pip"
                                             << QString(200, u'y') + ellipsis;
    QTest::newRow("characters of two units count once")
        << true << "Pip: " + face.repeated(300) << "Pip" << face.repeated(200) + ellipsis;
    QTest::newRow("a cut keeps marks with their letter")
        << true << "Pip: " + QString(199, u'x') + QStringLiteral("e\u0301\u0301zzz") << "Pip"
        << QString(199, u'x') + ellipsis;
    QTest::newRow("a long name") << true << QString(5000, u'n') + ": hi" << QString(100, u'n') + ellipsis
                                 << "hi";
    QTest::newRow("a name with line breaks") << true << QStringLiteral("Pi\u2028p\r\nZ: hi") << "Pi p Z"
                                             << "hi";
}

void NotifyTest::firstLineShowsSenderAndText()
{
    QFETCH(bool, markup);
    QFETCH(QString, line);
    QFETCH(QString, summary);
    QFETCH(QString, body);
    if (!markup)
        m_fake->capabilities = {QStringLiteral("body")};
    ChatNotifier notifier;
    notifier.useBus(QDBusConnection::sessionBus());
    int alerts = 0;
    notifier.alert = [&] { ++alerts; };
    arrive(notifier, line);
    QCOMPARE(alerts, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 1, kWait);
    const Notified& n = m_fake->notified.first();
    QCOMPARE(n.summary, summary);
    QCOMPARE(n.body, body);
    QCOMPARE(n.appName, QStringLiteral("Tolvane"));
    QCOMPARE(n.replaces, 0u);
    QCOMPARE(n.icon, QStringLiteral("tolvane"));
    QCOMPARE(n.hints.value(QStringLiteral("desktop-entry")).toString(), QStringLiteral("tolvane"));
    QVERIFY(QStringView(n.body).isValidUtf16());
    // The capabilities were known before the first body was made.
    QCOMPARE(m_fake->calls, QStringList({"GetCapabilities", "Notify"}));
}

// Lines within a second of a notification wait and go out together, as a
// replacement of the one on show that counts every line since.
void NotifyTest::linesWithinASecondMergeIntoOneReplacement()
{
    ChatNotifier notifier;
    notifier.useBus(QDBusConnection::sessionBus());
    int alerts = 0;
    notifier.alert = [&] { ++alerts; };
    arrive(notifier, QStringLiteral("Pip: one"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 1, kWait);
    arrive(notifier, QStringLiteral("Zoë: two <3"));
    arrive(notifier, QStringLiteral("Pip: three"));
    QCOMPARE(alerts, 3);
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 2, kWait);
    const Notified first = m_fake->notified[0];
    const Notified merged = m_fake->notified[1];
    QCOMPARE(merged.summary, QStringLiteral("3 new lines from Pip and Zoë"));
    QCOMPARE(merged.body, QStringLiteral("Pip: three"));
    QCOMPARE(merged.replaces, 41u); // the id the service gave the first
    // One a second, as they leave; they arrive here each after its own way
    // through the bus, so a little slack.
    QVERIFY2(merged.atMs - first.atMs >= 950, qPrintable(QString::number(merged.atMs - first.atMs)));

    // More senders than are named; the count goes on from the lines before.
    for (const char* line : {"Ann: four", "Bo: five", "Zoë: six & seven"})
        arrive(notifier, QString::fromUtf8(line));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 3, kWait);
    const Notified& third = m_fake->notified[2];
    QCOMPARE(third.summary, QStringLiteral("6 new lines from Pip, Zoë, Ann and others"));
    QCOMPARE(third.body, QStringLiteral("Zoë: six &amp; seven"));
    QCOMPARE(third.replaces, 41u);
    QVERIFY2(third.atMs - merged.atMs >= 950, qPrintable(QString::number(third.atMs - merged.atMs)));
    QVERIFY(m_fake->closed.isEmpty());
    QCOMPARE(m_fake->calls.count(QStringLiteral("Notify")), 3);
}

void NotifyTest::becomingActiveWithdrawsAndSilences()
{
    ChatNotifier notifier;
    notifier.useBus(QDBusConnection::sessionBus());
    int alerts = 0;
    notifier.alert = [&] { ++alerts; };
    arrive(notifier, QStringLiteral("Pip: are you there?"));
    arrive(notifier, QStringLiteral("Pip: hello?"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 1, kWait);
    syncWithBus(); // the id is back

    // The window comes to the front: the notification goes.
    notifier.setActive(true);
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->closed, QList<uint>{41u}, kWait);
    arrive(notifier, QStringLiteral("Zoë: while you look"));
    arrive(notifier, QStringLiteral("Pip: and again"));
    QCOMPARE(alerts, 2);

    // Behind others again: a new notification, counting from the start.
    notifier.setActive(false);
    arrive(notifier, QStringLiteral("Bo: back"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 2, kWait);
    QCOMPARE(m_fake->notified[1].summary, QStringLiteral("Bo"));
    QCOMPARE(m_fake->notified[1].body, QStringLiteral("back"));
    QCOMPARE(m_fake->notified[1].replaces, 0u);
    QCOMPARE(alerts, 3);
    QCOMPARE(m_fake->calls,
             QStringList({"GetCapabilities", "Notify", "CloseNotification", "Notify"}));
}

// The window becomes active before the service has answered: the notification
// is withdrawn as soon as its id is known, and the lines after go into a new one.
void NotifyTest::withdrawnWhileOnItsWay()
{
    ChatNotifier notifier;
    notifier.useBus(QDBusConnection::sessionBus());
    m_fake->holdAnswer = true;
    arrive(notifier, QStringLiteral("Pip: quick"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 1, kWait);
    notifier.setActive(true);
    notifier.setActive(false);
    arrive(notifier, QStringLiteral("Bo: next"));
    syncWithBus();
    QVERIFY(m_fake->closed.isEmpty()); // nothing to close before the id is known
    QCOMPARE(m_fake->notified.size(), 1); // and nothing stacks meanwhile

    m_fake->releaseAnswer();
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->closed, QList<uint>{41u}, kWait);
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 2, kWait);
    QCOMPARE(m_fake->notified[1].summary, QStringLiteral("Bo"));
    QCOMPARE(m_fake->notified[1].replaces, 0u);
    QCOMPARE(m_fake->calls,
             QStringList({"GetCapabilities", "Notify", "CloseNotification", "Notify"}));
}

void NotifyTest::noServiceOrNoBusIsPassedOverSilently()
{
    m_service.reset(); // no service on the bus
    g_messages.clear();
    const QtMessageHandler before = qInstallMessageHandler(recordMessage);
    {
        ChatNotifier notifier;
        notifier.useBus(QDBusConnection::sessionBus());
        int alerts = 0;
        notifier.alert = [&] { ++alerts; };
        arrive(notifier, QStringLiteral("Pip: anyone?"));
        syncWithBus();
        arrive(notifier, QStringLiteral("Pip: still nobody"));
        syncWithBus();
        QCOMPARE(alerts, 2); // the taskbar is asked all the same

        // A service that starts later is used for the next lines.
        m_service = std::make_unique<ServiceOnBus>(*m_fake);
        QVERIFY(m_service->registered());
        arrive(notifier, QStringLiteral("Zoë: now?"));
        QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 1, kWait);
        QCOMPARE(m_fake->notified[0].summary, QStringLiteral("3 new lines from Pip and Zoë"));
        QCOMPARE(m_fake->notified[0].body, QStringLiteral("Zoë: now?"));

        // No bus at all.
        ChatNotifier unconnected;
        unconnected.useBus(QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"),
                                                         QStringLiteral("nowhere")));
        unconnected.alert = [&] { ++alerts; };
        arrive(unconnected, QStringLiteral("Pip: hello"));
        unconnected.setActive(true);
        QCOMPARE(alerts, 4);
        ChatNotifier withoutBus; // as tests and tools make it
        arrive(withoutBus, QStringLiteral("Pip: hello"));
        syncWithBus();
    }
    qInstallMessageHandler(before);
    QCOMPARE(g_messages, std::vector<QString>{});
    QCOMPARE(m_fake->notified.size(), 1);
}

// The real window: lines from the wire notify while another window is active,
// the own lines never, and activating the window or one of its dialogs withdraws.
void NotifyTest::windowInTheBackgroundIsTold()
{
    QTemporaryDir dir;
    frmMain w;
    auto* room = new tolvane::WindowRoom(w, dir.filePath(QStringLiteral("brisolo.ini")));
    room->notifier().useBus(QDBusConnection::sessionBus());
    int alerts = 0;
    const auto alert = room->notifier().alert;
    QVERIFY(alert);
    room->notifier().alert = [&] {
        ++alerts;
        alert();
    };
    auto received = [&](const QString& line) {
        room->room().dispatcher().ProcessData({QStringLiteral("[Message] ") + line}, tolvane::PeerId::member());
    };
    w.show();
    QWidget other;
    other.show();
    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    QVERIFY(!w.isActiveWindow());

    QTest::keyClicks(w.txtName, QStringLiteral("Me"));
    QTest::keyClicks(w.txtMessage, QStringLiteral("my own line"));
    QTest::keyClick(w.txtMessage, Qt::Key_Return);
    received(QStringLiteral("Pip: look <here>"));
    QVERIFY(w.txtDialog->text().endsWith(QStringLiteral("Pip: look <here>\r\n")));
    QCOMPARE(alerts, 1);
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 1, kWait);
    QCOMPARE(m_fake->notified[0].summary, QStringLiteral("Pip"));
    QCOMPARE(m_fake->notified[0].body, QStringLiteral("look &lt;here&gt;"));
    syncWithBus();

    w.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&w));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->closed, QList<uint>{41u}, kWait);
    received(QStringLiteral("Zoë: seen at once"));

    // A dialog of the window counts as the window.
    QDialog dialog(&w);
    dialog.show();
    dialog.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    received(QStringLiteral("Zoë: seen in the dialog's shadow"));
    dialog.hide();
    QCOMPARE(alerts, 1);

    other.activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&other));
    received(QStringLiteral("Bo: and now?"));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 2, kWait);
    QCOMPARE(m_fake->notified[1].summary, QStringLiteral("Bo"));
    QCOMPARE(alerts, 2);
    syncWithBus();
    QCOMPARE(m_fake->calls, QStringList({"GetCapabilities", "Notify", "CloseNotification", "Notify"}));
}

// A name may hold ": " itself: the sender is the name the room told of (the
// host's, a roster row), the longest the line starts with; a name it never
// told of ends at the first ": ".
void NotifyTest::senderIsTheNameTheRoomToldOf()
{
    struct Heard : tolvane::WindowRoom {
        using WindowRoom::WindowRoom;
        QList<std::pair<QString, QString>> lines;
        void chatLineArrived(const QString& sender, const QString& text) override
        {
            lines.append({sender, text});
            WindowRoom::chatLineArrived(sender, text);
        }
    };
    QTemporaryDir dir;
    frmMain w;
    auto* room = new Heard(w, dir.filePath(QStringLiteral("brisolo.ini")));
    room->notifier().useBus(QDBusConnection::sessionBus());
    tolvane::Room& r = room->room();
    r.dispatcher().ProcessData({QStringLiteral("[Host] Ho: st")}, tolvane::PeerId::member());
    r.roster().build(3);
    r.roster().setRow(1, QStringLiteral("Zo: e"));
    r.roster().setRow(2, QStringLiteral("Zo: e: 2"));
    const QList<std::pair<QString, QString>> expected = {
        {QStringLiteral("Ho: st"), QStringLiteral("hi: there")},
        {QStringLiteral("Zo: e"), QStringLiteral("a: b")},
        {QStringLiteral("Zo: e: 2"), QStringLiteral("c: d")},
        {QStringLiteral("Bo"), QStringLiteral("x: y")},
    };
    for (const auto& [sender, text] : expected)
        r.dispatcher().ProcessData({QStringLiteral("[Message] ") + sender + QStringLiteral(": ") + text}, tolvane::PeerId::member());
    QCOMPARE(room->lines, expected);
    // The transcript shows each line as it came.
    QVERIFY(w.txtDialog->text().endsWith(QStringLiteral("Zo: e: 2: c: d\r\nBo: x: y\r\n")));
    QTRY_COMPARE_WITH_TIMEOUT(m_fake->notified.size(), 1, kWait);
    QCOMPARE(m_fake->notified[0].summary, QStringLiteral("4 new lines from Ho: st, Zo: e, Zo: e: 2 and others"));
    QCOMPARE(m_fake->notified[0].body, QStringLiteral("Bo: x: y"));
}

int main(int argc, char* argv[])
{
    // A private session bus for this run: dbus-run-session starts one, runs this
    // program again under it and ends it after.
    if (!qEnvironmentVariableIsSet("TOLVANE_PRIVATE_BUS")) {
        setenv("TOLVANE_PRIVATE_BUS", "1", 1);
        std::vector<char*> args{const_cast<char*>("dbus-run-session"), const_cast<char*>("--")};
        args.insert(args.end(), argv, argv + argc);
        args.push_back(nullptr);
        execvp(args[0], args.data());
        std::fprintf(stderr, "tst_notify needs dbus-run-session (Debian package dbus-daemon): %s\n",
                     std::strerror(errno));
        return 1;
    }
    QApplication app(argc, argv);
    NotifyTest test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_notify.moc"
