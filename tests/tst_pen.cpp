// The pen's bookkeeping on its own clock: who waits, whom a newcomer
// displaces, when a waiting connection is closed, and how often an address
// is named for it.

#include "net/Pen.h"

#include <QtTest>

using namespace tolvane;

class tst_Pen : public QObject {
    Q_OBJECT

private slots:
    void boundsDisplace_data();
    void boundsDisplace();
    void overdueAreClosedInOrder();
    void eachAddressToldOnceAMinute();
};

void tst_Pen::boundsDisplace_data()
{
    QTest::addColumn<int>("perAddress");
    QTest::addColumn<int>("total");
    // One letter per arrival: its address.
    QTest::addColumn<QString>("arrivals");
    // The arrivals (counted from 1) that were displaced, in order.
    QTest::addColumn<QList<int>>("displaced");
    QTest::addColumn<QString>("waitingAfter"); // arrivals still waiting, per address

    QTest::newRow("under both bounds") << 3 << 10 << "abab" << QList<int>{} << "a2 b2";
    QTest::newRow("an address at its bound displaces its own oldest")
        << 2 << 10 << "aaab" << QList<int>{1} << "a2 b1";
    QTest::newRow("a flood from one address keeps displacing itself")
        << 2 << 10 << "baaaaa" << QList<int>{2, 3, 4} << "a2 b1";
    QTest::newRow("full: the address holding the most gives way")
        << 4 << 5 << "aaabbc" << QList<int>{1} << "a2 b2 c1";
    QTest::newRow("full with equal holders: the oldest waiting of them gives way")
        << 4 << 4 << "babac" << QList<int>{1} << "a2 b1 c1";
    QTest::newRow("squatters holding more than a newcomer give way before it")
        << 2 << 5 << "aabbXabc" << QList<int>{1, 3, 2} << "a1 b2 X1 c1";
}

void tst_Pen::boundsDisplace()
{
    QFETCH(int, perAddress);
    QFETCH(int, total);
    QFETCH(QString, arrivals);
    QFETCH(QList<int>, displaced);
    QFETCH(QString, waitingAfter);

    qint64 now = 0;
    Pen pen(perAddress, total);
    pen.setClock([&now] { return now; });
    QHash<Pen::Id, int> arrivalOf;
    QList<int> gone;
    for (int i = 0; i < arrivals.size(); ++i) {
        ++now; // every arrival a millisecond after the last
        QList<Pen::Id> out;
        const Pen::Id id = pen.enter(QString(arrivals.at(i)), &out);
        arrivalOf.insert(id, i + 1);
        for (Pen::Id d : out) {
            QVERIFY(!pen.contains(d));
            gone.append(arrivalOf.value(d));
        }
        QVERIFY(pen.size() <= total);
        QVERIFY(pen.waitingFrom(QString(arrivals.at(i))) <= perAddress);
    }
    QCOMPARE(gone, displaced);
    for (const QString& entry : waitingAfter.split(u' ')) {
        const QString address = entry.left(1);
        QCOMPARE(pen.waitingFrom(address), entry.mid(1).toInt());
    }
    QCOMPARE(pen.size(), arrivals.size() - displaced.size());
}

void tst_Pen::overdueAreClosedInOrder()
{
    qint64 now = 0;
    Pen pen(16, 512, std::chrono::milliseconds(5000));
    pen.setClock([&now] { return now; });
    const Pen::Id first = pen.enter(QStringLiteral("a"), nullptr);
    now = 1000;
    const Pen::Id member = pen.enter(QStringLiteral("b"), nullptr);
    now = 2000;
    const Pen::Id third = pen.enter(QStringLiteral("a"), nullptr);
    QCOMPARE(pen.nextEventAt(), 5000);

    now = 4999;
    QVERIFY(pen.takeOverdue().isEmpty());
    // One finishes in time: it leaves without being counted.
    pen.leave(member);
    now = 7000;
    QCOMPARE(pen.takeOverdue(), (QList<Pen::Id>{first, third}));
    QCOMPARE(pen.size(), 0);
    const QList<Pen::Notice> notices = pen.takeNotices();
    QCOMPARE(notices.size(), 1);
    QCOMPARE(notices.at(0).address, QStringLiteral("a"));
    QCOMPARE(notices.at(0).closed, 2);
}

void tst_Pen::eachAddressToldOnceAMinute()
{
    qint64 now = 0;
    Pen pen(1, 512, std::chrono::milliseconds(5000));
    pen.setClock([&now] { return now; });
    QList<Pen::Id> out;
    // Each arrival from "a" displaces the one before it.
    pen.enter(QStringLiteral("a"), &out);
    pen.enter(QStringLiteral("a"), &out);
    QCOMPARE(pen.nextEventAt(), now); // told the first time at once
    QList<Pen::Notice> told = pen.takeNotices();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).closed, 1);

    for (int i = 0; i < 5; ++i) {
        now += 1000;
        pen.enter(QStringLiteral("a"), &out);
    }
    pen.enter(QStringLiteral("b"), &out);
    QVERIFY(pen.takeNotices().isEmpty()); // b has had nothing closed, a was told lately
    now = 10000;
    QCOMPARE(pen.takeOverdue().size(), 2);
    // b is named at once; a, with six closed by now, only a minute after its last line.
    told = pen.takeNotices();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).address, QStringLiteral("b"));
    QCOMPARE(pen.nextEventAt(), Pen::kNoticeEveryMs);
    now = Pen::kNoticeEveryMs - 1;
    QVERIFY(pen.takeNotices().isEmpty());
    now = Pen::kNoticeEveryMs;
    told = pen.takeNotices();
    QCOMPARE(told.size(), 1);
    QCOMPARE(told.at(0).address, QStringLiteral("a"));
    QCOMPARE(told.at(0).closed, 6);
    QCOMPARE(pen.nextEventAt(), -1); // nothing waits, nothing to tell
}

QTEST_GUILESS_MAIN(tst_Pen)
#include "tst_pen.moc"
