// Finding a room across a virtual Ethernet pair with a real broadcast; run.sh
// starts this program twice, each in a network namespace of its own.
//   findroom_veth host READY_FILE   hosts a room as "Zed" and creates READY_FILE
//   findroom_veth                   the test: an idle window asks, lists Zed
//                                   and joins through the list
// Unlike the other test programs this one asks where the program itself asks
// (the machine's interfaces), so both modes refuse to run outside a namespace
// that holds only loopback and the pair.

#include "app/FoundRoomsList.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "net/FindingScope.h"
#include "net/RoomFinder.h"
#include "support/PrivateNetwork.h"
#include "support/RoomFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTest>

#include <cstdio>

using namespace tolvane;

namespace {

constexpr int kWait = 20000;
constexpr roomtest::PortPlan kPlan{20600, 20700};

int host(const QString& readyFile)
{
    if (!roomtest::onlyPrivateInterfaces()) {
        std::fputs("findroom_veth: not in a network namespace of its own; not hosting\n", stderr);
        return 1;
    }
    roomtest::RoomWindow zed(QStringLiteral("Zed"), kPlan);
    zed.clickHost();
    if (zed.lastStatus() != QLatin1StringView("Hosting.")) {
        std::fprintf(stderr, "findroom_veth: hosting failed: %s\n", qPrintable(zed.status()));
        return 1;
    }
    QFile ready(readyFile);
    if (!ready.open(QIODevice::WriteOnly))
        return 1;
    ready.close();
    return QApplication::exec(); // until run.sh ends it
}

} // namespace

class TestFindRoomVeth : public QObject {
    Q_OBJECT

private slots:
    void findsAndJoinsAcrossThePair();
};

void TestFindRoomVeth::findsAndJoinsAcrossThePair()
{
    const QString readyFile = qEnvironmentVariable("TOLVANE_VETH_READY");
    if (readyFile.isEmpty())
        QSKIP("run by tests/veth/run.sh, which makes the namespaces and the pair");
    QVERIFY2(roomtest::onlyPrivateInterfaces(), "not in a network namespace of its own");
    // The question goes where the program sends it: the pair's broadcast
    // address and loopback, nothing else.
    QCOMPARE(findingScope().destinations(),
             (QList<QHostAddress>{QHostAddress(QStringLiteral("192.0.2.255")),
                                  QHostAddress(QHostAddress::LocalHost)}));
    // The pair's broadcast address is one no question is answered from.
    QVERIFY(interfaceBroadcasts().contains(QHostAddress(QStringLiteral("192.0.2.255"))));
    QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(readyFile), kWait);

    roomtest::RoomWindow ann(QStringLiteral("Ann"), kPlan);
    ann.w().activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(&ann.w()));
    FoundRoomsList& found = ann.room().foundRooms();
    QSignalSpy finished(&found.finder(), &RoomFinder::finished);
    QAbstractItemView* list = found.popup();
    QLineEdit* box = ann.w().txtIP;

    QTest::mouseClick(box, Qt::LeftButton);
    QVERIFY(found.finder().isAsking());
    // Listed before the round's one second is over.
    QTRY_VERIFY_WITH_TIMEOUT(list->isVisible() || !finished.isEmpty(), kWait);
    QVERIFY(finished.isEmpty());
    QCOMPARE(ann.foundRooms(), QStringList{QStringLiteral("192.0.2.2 \u2014 Zed")});

    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    QCOMPARE(box->text(), QStringLiteral("192.0.2.2"));
    QTest::keyClick(box, Qt::Key_Return);
    QTRY_COMPARE_WITH_TIMEOUT(ann.hostLabel(), QStringLiteral("Zed"), kWait);
    QTRY_COMPARE_WITH_TIMEOUT(ann.rows().value(0), QStringLiteral("Ann"), kWait);
}

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    if (argc == 3 && qstrcmp(argv[1], "host") == 0)
        return host(QString::fromLocal8Bit(argv[2]));
    TestFindRoomVeth test;
    return QTest::qExec(&test, argc, argv);
}

#include "findroom_veth.moc"
