#include "support/HostileFixture.h"

#include "features/Chat.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/TcpSocketControl.h"

#include <QDeadlineTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>

namespace tolvane::test {

namespace {

Connections::Factory tcpFactory()
{
    return [](QObject* parent) { return new TcpSocketControl(parent); };
}

} // namespace

// The condition is called again and again, and once more at the end, so it must be cheap and must
// not change what it tests.
bool waitFor(const std::function<bool()>& done, int timeoutMs)
{
    // A condition that already holds returns here without a single event being handled.
    if (done())
        return true;
    // A real event loop: QTest::qWait sleeps between its rounds of events,
    // which would slow the rooms' 1 ms send timers down to a crawl.
    QDeadlineTimer deadline(timeoutMs);
    QEventLoop loop;
    QTimer poll;
    poll.setInterval(2);
    // The deadline is looked at only on these 2 ms ticks, so a handler that blocks the loop delays
    // the timeout too.
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done() || deadline.hasExpired())
            loop.quit();
    });
    poll.start();
    loop.exec();
    // Asked afresh because the loop also ends on the deadline; a condition that came true by then
    // still counts.
    return done();
}

Copy::Copy(const QString& name, quint16 firstLocalPort, quint16 firstRemotePort, int slotCount)
{
    settings.lFirstLocalPort = firstLocalPort;
    settings.lFirstRemotePort = firstRemotePort;
    settings.iMaxConnections = qint16(slotCount);
    view.name = name;
    view.address = QStringLiteral("127.0.0.1");
    // The settings and the view must be filled in before this, as the room is built on references
    // to them. The struct declares the room last, so it is also destroyed first, while both still
    // exist.
    room = std::make_unique<Room>(settings, view, tcpFactory(), QString());
    room->createSlots();
}

// The returned text is put together here, not read back from the room, so it can be looked for in
// another copy's transcript before it has arrived there.
QString Copy::say(const QString& text)
{
    room->chat().Send(text);
    return view.name + QStringLiteral(": ") + text;
}

QStringList Copy::heard() const
{
    // Own lines are known by their prefix alone: for Ann, each line that starts with "Ann: ".
    // Names in one room must therefore differ for this to sort correctly.
    const QString own = view.name + QStringLiteral(": ");
    QStringList out;
    for (const QString& line : view.transcript) {
        if (!line.startsWith(own))
            out.append(line);
    }
    return out;
}

// All three copies get the same port plan: with firstPort 5000, local ports start at 5000 and
// remote ports at 5050. The sum is narrowed to 16 bits, so firstPort may be at most 65485.
HostedRoom::HostedRoom(quint16 firstPort, int slotCount)
    : host(QStringLiteral("Hal"), firstPort, firstPort + 50, slotCount),
      ann(QStringLiteral("Ann"), firstPort, firstPort + 50, slotCount),
      bob(QStringLiteral("Bob"), firstPort, firstPort + 50, slotCount)
{
}

bool HostedRoom::open()
{
    host.room->hosting().cmdHost_Click();
    if (host.room->delivery().slotState(0) != SocketControl::sckListening) {
        failure = host.view.status.join(u'|');
        return false;
    }
    // Bob connects only after the host lists Ann in row 0. Starting both at once would leave open
    // who gets which slot, and the rows checked below depend on it.
    ann.room->joining().cmdConnect_Click();
    if (!waitFor([this] { return host.room->roster().row(0) == QLatin1String("Ann"); }, 20000)) {
        failure = QStringLiteral("Ann did not join: ") + ann.view.status.join(u'|');
        return false;
    }
    bob.room->joining().cmdConnect_Click();
    // Filled in before the wait, so it holds text even after a success; read failure only when
    // open() returned false.
    failure = QStringLiteral("Bob did not join: ") + bob.view.status.join(u'|');
    return waitFor(
        [this] {
            // Both members must see each other as well, and the host's queue must be empty, so
            // that no line about the joining is still waiting when the test begins.
            return host.room->roster().row(1) == QLatin1String("Bob")
                && ann.room->roster().row(1) == QLatin1String("Bob")
                && bob.room->roster().row(0) == QLatin1String("Ann")
                && host.room->queue().isEmpty();
        },
        20000);
}

quint16 HostedRoom::listeningPort() const
{
    for (int i = 0; i < host.room->delivery().slotBound(); ++i) {
        if (host.room->delivery().slotState(i) == SocketControl::sckListening)
            return quint16(host.room->net().sckConnection(i).LocalPort);
    }
    return 0;
}

std::unique_ptr<QTcpSocket> HostedRoom::connectRaw(int* slot, qint64 readBufferSize)
{
    const quint16 port = listeningPort();
    if (port == 0) {
        failure = QStringLiteral("no slot listens");
        return nullptr;
    }
    // Slot i listens on the first local port plus i: port 5002 with a first port of 5000 is slot
    // 2.
    const int index = port - host.settings.lFirstLocalPort;
    auto socket = std::make_unique<QTcpSocket>();
    // Qt takes 0 as no limit, which is the default for a peer that reads normally.
    socket->setReadBufferSize(readBufferSize);
    socket->connectToHost(QHostAddress::LocalHost, port);
    // A connection takes a slot only once it has said "[Joined]".
    if (waitFor([&] { return socket->state() == QAbstractSocket::ConnectedState; }, 10000))
        socket->write("[Joined] Raw\r\n");
    // Both ends are checked, since the socket can be connected while the slot has not accepted it.
    // The two waits add up to 20 seconds at worst.
    if (!waitFor([&] { return host.room->delivery().slotConnected(index) && socket->state() == QAbstractSocket::ConnectedState; },
                 10000)) {
        failure = QStringLiteral("port %1: peer %2 (%3), slot %4 state %5")
                      .arg(port)
                      .arg(socket->state())
                      .arg(socket->errorString())
                      .arg(index)
                      .arg(host.room->delivery().slotState(index));
        return nullptr;
    }
    // Written only on success; after a null return the caller's variable is unchanged.
    if (slot)
        *slot = index;
    return socket;
}

bool HostedRoom::settle(int timeoutMs)
{
    // The number makes each marker new: a second call waits for "Ann: settle 2", which the "Ann:
    // settle 1" already in the transcript cannot satisfy.
    ++m_settles;
    const QString fromAnn = ann.say(QStringLiteral("settle %1").arg(m_settles));
    const QString fromBob = bob.say(QStringLiteral("settle %1").arg(m_settles));
    return waitFor(
        [&] {
            return bob.view.transcript.contains(fromAnn) && ann.view.transcript.contains(fromBob)
                && host.room->queue().isEmpty();
        },
        timeoutMs);
}

// The host's transcript is the reference: without the member's own lines it must equal what that
// member heard, in order and in number. why must not be null, and it is written only when the
// result is false.
bool HostedRoom::membersHeardEverything(QString* why) const
{
    for (const Copy* member : {&ann, &bob}) {
        const QString own = member->view.name + QStringLiteral(": ");
        QStringList meant;
        for (const QString& line : host.view.transcript) {
            if (!line.startsWith(own))
                meant.append(line);
        }
        const QStringList heard = member->heard();
        if (heard == meant)
            continue;
        // Finds the first differing line, counted from 0. If Ann heard 3 lines of 5 and those
        // agree, i stops at 3 and her side is reported as "nothing".
        qsizetype i = 0;
        while (i < heard.size() && i < meant.size() && heard.at(i) == meant.at(i))
            ++i;
        const auto shown = [](const QStringList& lines, qsizetype i) {
            return i < lines.size() ? QStringLiteral("\"%1\" (%2 characters)")
                                          .arg(lines.at(i).left(60))
                                          .arg(lines.at(i).size())
                                    : QStringLiteral("nothing");
        };
        *why = QStringLiteral("%1 heard %2 lines, the host took %3 meant for them; line %4: heard %5, meant %6")
                   .arg(member->view.name)
                   .arg(heard.size())
                   .arg(meant.size())
                   .arg(i)
                   .arg(shown(heard, i), shown(meant, i));
        return false;
    }
    return true;
}

bool writeAll(QTcpSocket& socket, const QByteArray& bytes, int timeoutMs)
{
    if (socket.write(bytes) != bytes.size())
        return false;
    // A dropped connection ends the wait early instead of using up the whole timeout.
    return waitFor([&] { return socket.bytesToWrite() == 0 || socket.state() != QAbstractSocket::ConnectedState; },
                   timeoutMs)
        && socket.bytesToWrite() == 0;
}

// The comparison is case-sensitive, and an empty prefix keeps every line.
QStringList startingWith(const QStringList& lines, const QString& prefix)
{
    QStringList out;
    for (const QString& line : lines) {
        if (line.startsWith(prefix))
            out.append(line);
    }
    return out;
}

} // namespace tolvane::test
