// The pen's bookkeeping on its own clock: who waits, whom a newcomer
// displaces, when a waiting connection is closed, and how often that is told.

#include "net/Pen.h"

#include <QtTest>

#include <deque>
#include <unordered_map>

using namespace tolvane;

class tst_Pen : public QObject {
    Q_OBJECT

private slots:
    void boundsDisplace_data();
    void boundsDisplace();
    void overdueAreClosedInOrder();
    void oneNoticeAMinuteForThePen();
    void churn_data();
    void churn();
};

void tst_Pen::boundsDisplace_data()
{
    QTest::addColumn<int>("perAddress");
    QTest::addColumn<int>("total");
    // Milliseconds from one arrival to the next.
    QTest::addColumn<int>("gapMs");
    // One letter per arrival: its address; a dot: a second passes.
    QTest::addColumn<QString>("arrivals");
    // The arrivals (counted from 1) that were displaced, in order.
    QTest::addColumn<QList<int>>("displaced");
    QTest::addColumn<QString>("waitingAfter"); // arrivals still waiting, per address

    // Every arrival a second after the last: all who wait are past their first second.
    const int second = int(Pen::kPromptMs);
    QTest::newRow("under both bounds") << 3 << 10 << second << "abab" << QList<int>{} << "a2 b2";
    QTest::newRow("an address at its bound displaces its own oldest")
        << 2 << 10 << second << "aaab" << QList<int>{1} << "a2 b1";
    QTest::newRow("a flood from one address keeps displacing itself")
        << 2 << 10 << second << "baaaaa" << QList<int>{2, 3, 4} << "a2 b1";
    QTest::newRow("full: the address holding the most gives way")
        << 4 << 5 << second << "aaabbc" << QList<int>{1} << "a2 b2 c1";
    QTest::newRow("full with equal holders: the oldest waiting of them gives way")
        << 4 << 4 << second << "babac" << QList<int>{1} << "a2 b1 c1";
    QTest::newRow("squatters holding more than a newcomer give way before it")
        << 2 << 5 << second << "aabbXabc" << QList<int>{1, 3, 2} << "a1 b2 X1 c1";

    // A millisecond apart: in their first second, nobody gives way for what
    // its own address holds.
    QTest::newRow("first second: an address at its bound turns its arrival away")
        << 2 << 10 << 1 << "aaab" << QList<int>{3} << "a2 b1";
    QTest::newRow("first second: its oldest gives way once past it")
        << 2 << 10 << 1 << "aa.a" << QList<int>{1} << "a2";
    QTest::newRow("first second, full, nobody churning: the arrival gives way")
        << 4 << 3 << 1 << "abcd" << QList<int>{4} << "a1 b1 c1 d0";
    QTest::newRow("first second, full: the address with most closed gives way with its newest")
        << 2 << 3 << 1 << "aaabX" << QList<int>{3, 2} << "a1 b1 X1";
    QTest::newRow("full: one past its first second gives way before any churner's")
        << 2 << 3 << 1 << "X.aaabc" << QList<int>{4, 1, 3} << "a1 b1 c1 X0";
}

void tst_Pen::boundsDisplace()
{
    QFETCH(int, perAddress);
    QFETCH(int, total);
    QFETCH(int, gapMs);
    QFETCH(QString, arrivals);
    QFETCH(QList<int>, displaced);
    QFETCH(QString, waitingAfter);

    qint64 now = 0;
    Pen pen(perAddress, total);
    pen.setClock([&now] { return now; });
    QHash<Pen::Id, int> arrivalOf;
    QList<int> gone;
    int count = 0;
    for (const QChar c : arrivals) {
        if (c == u'.') {
            now += Pen::kPromptMs;
            continue;
        }
        now += gapMs;
        QList<Pen::Id> out;
        const Pen::Id id = pen.enter(QString(c), &out);
        arrivalOf.insert(id, ++count);
        for (Pen::Id d : out) {
            QVERIFY(!pen.contains(d));
            gone.append(arrivalOf.value(d));
        }
        QVERIFY(pen.size() <= total);
        QVERIFY(pen.waitingFrom(QString(c)) <= perAddress);
    }
    QCOMPARE(gone, displaced);
    for (const QString& entry : waitingAfter.split(u' ')) {
        const QString address = entry.left(1);
        QCOMPARE(pen.waitingFrom(address), entry.mid(1).toInt());
    }
    QCOMPARE(pen.size(), count - displaced.size());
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
    const std::optional<Pen::Notice> notice = pen.takeNotice();
    QVERIFY(notice);
    QCOMPARE(notice->addresses, 1);
    QCOMPARE(notice->closed, 2);
}

void tst_Pen::oneNoticeAMinuteForThePen()
{
    qint64 now = 0;
    Pen pen(1, 512, std::chrono::milliseconds(5000));
    pen.setClock([&now] { return now; });
    QList<Pen::Id> out;
    // Each arrival from "a" past its first second displaces the one before it.
    pen.enter(QStringLiteral("a"), &out);
    now += Pen::kPromptMs;
    pen.enter(QStringLiteral("a"), &out);
    QCOMPARE(pen.nextEventAt(), now); // told the first time at once
    std::optional<Pen::Notice> told = pen.takeNotice();
    QVERIFY(told);
    QCOMPARE(told->closed, 1);
    QCOMPARE(told->addresses, 1);
    const qint64 toldAt = now;

    for (int i = 0; i < 5; ++i) {
        now += Pen::kPromptMs;
        pen.enter(QStringLiteral("a"), &out);
    }
    pen.enter(QStringLiteral("b"), &out);
    QVERIFY(!pen.takeNotice()); // told lately
    now = toldAt + 10000;
    QCOMPARE(pen.takeOverdue().size(), 2);
    QVERIFY(!pen.takeNotice());
    QCOMPARE(pen.nextEventAt(), toldAt + Pen::kNoticeEveryMs);
    now = toldAt + Pen::kNoticeEveryMs - 1;
    QVERIFY(!pen.takeNotice());
    // Everything closed since, in one line: five displaced and two overdue, from two addresses.
    now = toldAt + Pen::kNoticeEveryMs;
    told = pen.takeNotice();
    QVERIFY(told);
    QCOMPARE(told->closed, 7);
    QCOMPARE(told->addresses, 2);
    QCOMPARE(pen.nextEventAt(), -1); // nothing waits, nothing to tell
    QVERIFY(!pen.takeNotice());

    // After a quiet minute the next one is told at once again.
    now += Pen::kNoticeEveryMs;
    pen.enter(QStringLiteral("c"), &out);
    now += Pen::kLimit.count();
    QCOMPARE(pen.takeOverdue().size(), 1);
    QVERIFY(pen.nextEventAt() <= now);
    told = pen.takeNotice();
    QVERIFY(told);
    QCOMPARE(told->closed, 1);
}

void tst_Pen::churn_data()
{
    QTest::addColumn<int>("addresses");
    QTest::addColumn<int>("each");      // connections each address keeps open, reopening what the pen closes
    QTest::addColumn<int>("perSecond"); // the host accepts at most this many
    QTest::addColumn<int>("seconds");

    QTest::newRow("600 addresses at 5,000 a second") << 600 << 1 << 5000 << 65;
    QTest::newRow("600 addresses at 1,000 a second, three minutes") << 600 << 1 << 1000 << 185;
    QTest::newRow("100 addresses: only the limit closes them") << 100 << 1 << 1000 << 125;
    QTest::newRow("one address with 40 at 5,000 a second") << 1 << 40 << 5000 << 65;
    QTest::newRow("40 addresses with 20 each at 5,000 a second") << 40 << 20 << 5000 << 65;
}

// Squatters keep connections open from many addresses, each reopened as soon
// as the pen closes it, as fast as the host accepts them. Once they churn
// (from their second second on), every 100 ms a newcomer from a machine of its
// own says it is a member 20 to 50 ms after it came (every tenth only just
// within its first second): none is ever the one displaced. (Before anyone
// has had a connection closed, a pen full of connections in their first
// second from as many new addresses has nothing that tells a newcomer from
// them; see boundsDisplace.) What was closed unfinished is told in one line
// at most once a minute, exactly, and never later than that.
void tst_Pen::churn()
{
    QFETCH(int, addresses);
    QFETCH(int, each);
    QFETCH(int, perSecond);
    QFETCH(int, seconds);

    qint64 now = 0;
    Pen pen;
    pen.setClock([&now] { return now; });
    const QString member = QStringLiteral("192.0.2.1");
    QStringList names;
    for (int a = 0; a < addresses; ++a)
        names.append(QStringLiteral("10.0.%1.%2").arg(a / 250).arg(a % 250 + 1));

    std::unordered_map<Pen::Id, int> owner; // a squatter's address, or -1 for a newcomer
    std::deque<int> reopening;              // squatters' addresses waiting to be accepted
    std::map<qint64, QList<Pen::Id>> speaks; // newcomers by when they say "[Joined]"
    for (int a = 0; a < addresses; ++a)
        for (int i = 0; i < each; ++i)
            reopening.push_back(a);

    int untold = 0;
    QSet<QString> untoldFrom;
    qint64 lastNotice = -1;
    int notices = 0;
    int newcomers = 0;
    int admitted = 0;
    qint64 closedInAll = 0;
    const auto closed = [&](Pen::Id id) {
        const auto it = owner.find(id);
        QVERIFY(it != owner.end());
        QVERIFY2(it->second >= 0, qPrintable(QStringLiteral("a newcomer displaced at %1 ms").arg(now)));
        ++untold;
        ++closedInAll;
        untoldFrom.insert(names.at(it->second));
        reopening.push_back(it->second);
        owner.erase(it);
    };
    Pen::Id id = 0; // the last to enter
    const auto enter = [&](const QString& address, int who) {
        QList<Pen::Id> out;
        id = pen.enter(address, &out);
        owner.emplace(id, who);
        for (Pen::Id d : out)
            closed(d);
        QVERIFY(pen.size() <= Pen::kTotal);
        QVERIFY(pen.waitingFrom(address) <= Pen::kPerAddress);
    };

    double acceptable = 0;
    for (now = 0; now <= seconds * 1000LL; ++now) {
        for (Pen::Id overdue : pen.takeOverdue())
            closed(overdue);
        acceptable += perSecond / 1000.0;
        while (acceptable >= 1 && !reopening.empty()) {
            const int a = reopening.front();
            reopening.pop_front();
            acceptable -= 1;
            enter(names.at(a), a);
            if (QTest::currentTestFailed())
                return;
        }
        acceptable = std::min(acceptable, 1.0);
        if (now >= 2 * Pen::kPromptMs && now % 100 == 0) {
            const qint64 after = ++newcomers % 10 == 0 ? Pen::kPromptMs - 1 : 20 + newcomers % 31;
            enter(member, -1);
            speaks[now + after].append(id);
        }
        if (const auto due = speaks.find(now); due != speaks.end()) {
            for (Pen::Id joins : due->second) {
                QVERIFY2(pen.contains(joins), qPrintable(QStringLiteral("a newcomer gone at %1 ms").arg(now)));
                pen.leave(joins);
                owner.erase(joins);
                ++admitted;
            }
            speaks.erase(due);
        }
        if (QTest::currentTestFailed())
            return;

        if (const std::optional<Pen::Notice> n = pen.takeNotice()) {
            QVERIFY(lastNotice < 0 || now - lastNotice >= Pen::kNoticeEveryMs);
            QCOMPARE(n->closed, untold);
            QCOMPARE(n->addresses, int(untoldFrom.size()));
            untold = 0;
            untoldFrom.clear();
            lastNotice = now;
            ++notices;
        }
        // Nothing closed waits longer than a minute to be told.
        QVERIFY(untold == 0 || (lastNotice >= 0 && now - lastNotice < Pen::kNoticeEveryMs));
    }
    QCOMPARE(admitted + int(speaks.size()), newcomers);
    QVERIFY(admitted > 10 * seconds - 30);
    // The first closure is told at once, then once a minute.
    QCOMPARE(notices, 1 + seconds * 1000 / int(Pen::kNoticeEveryMs));
    QVERIFY(closedInAll > 0);
    qInfo("%lld closed unfinished, %d lines", closedInAll, notices);
}

QTEST_GUILESS_MAIN(tst_Pen)
#include "tst_pen.moc"
