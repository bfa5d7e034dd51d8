// Makes the README's pictures: a host and a member in one process, joined over
// loopback, chatting and drawing through their windows' own controls; then both
// windows are saved as PNG files.
//   tolvane_screenshots OUTPUT_FOLDER [LANGUAGE]
// With a language ("de", "ja", "ar") both windows are in it, their people chat
// in it too, and only the host's window is saved, as host-LANGUAGE.png.
// scripts/screenshots.sh runs it offscreen and shrinks the files.

#include "features/AppTitle.h"
#include "app/Languages.h"
#include "features/Fonts.h"
#include "app/WindowRoom.h"
#include "app/frmMain.h"
#include "features/DrawingBoard.h"
#include "features/MessageBox.h"
#include "features/Palette.h"
#include "features/TextPane.h"
#include "settings/Preferences.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMouseEvent>
#include <QPushButton>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTest>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <vector>

namespace {

constexpr int kWaitMs = 20000;
constexpr qint16 kRoomSize = 8;

[[noreturn]] void fail(const char* what)
{
    std::fprintf(stderr, "screenshots: %s\n", what);
    std::exit(1);
}

void waitFor(const std::function<bool()>& condition, const char* what)
{
    if (!QTest::qWaitFor(condition, kWaitMs))
        fail(what);
}

bool portsFree(quint16 first, int count)
{
    for (int i = 0; i < count; ++i) {
        QTcpServer probe;
        if (!probe.listen(QHostAddress::LocalHost, quint16(first + i)))
            return false;
    }
    return true;
}

// A host port plan and a member port plan, each kRoomSize ports long, that
// nothing on this machine is using at the moment.
std::pair<quint16, quint16> freePortPlan()
{
    for (quint16 base = 41000; base < 60000; base += 200) {
        if (portsFree(base, kRoomSize) && portsFree(quint16(base + 100), kRoomSize))
            return {base, quint16(base + 100)};
    }
    fail("no free high ports on loopback");
}

void typeInto(QWidget* box, const QString& text)
{
    box->setFocus();
    for (const QChar c : text) {
        if (c.unicode() < 0x80) {
            QTest::keyClick(box, char(c.unicode()));
            continue;
        }
        // A key with no Latin name (ä, か, ب) arrives with only its text.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
        QApplication::sendEvent(box, &press);
        QApplication::sendEvent(box, &release);
    }
}

void say(frmMain& w, const QString& text)
{
    typeInto(w.txtMessage, text);
    QTest::keyClick(w.txtMessage, Qt::Key_Return);
}

bool transcriptHas(const frmMain& w, const QString& text)
{
    return w.txtDialog->text().contains(text);
}

void pickColour(frmMain& w, int swatch)
{
    QTest::mouseClick(w.picSelColor->swatch(swatch), Qt::LeftButton);
}

// One freehand stroke with the left button, in canvas pixels. A mouse reports
// whole pixels, so the points are rounded as it would.
void stroke(frmMain& w, const std::vector<QPointF>& points)
{
    QWidget* board = w.picDraw;
    auto send = [board](QEvent::Type type, QPointF at, Qt::MouseButton button,
                        Qt::MouseButtons held) {
        const QPointF pixel = at.toPoint();
        QMouseEvent event(type, pixel, board->mapToGlobal(pixel), button, held, Qt::NoModifier);
        QApplication::sendEvent(board, &event);
    };
    send(QEvent::MouseButtonPress, points.front(), Qt::LeftButton, Qt::LeftButton);
    for (size_t i = 1; i < points.size(); ++i)
        send(QEvent::MouseMove, points[i], Qt::NoButton, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, points.back(), Qt::LeftButton, Qt::NoButton);
}

std::vector<QPointF> arc(QPointF centre, double rx, double ry, double from, double to, int steps)
{
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double a = from + (to - from) * i / steps;
        points.emplace_back(centre.x() + rx * std::cos(a), centre.y() + ry * std::sin(a));
    }
    return points;
}

std::vector<QPointF> wave(double x0, double x1, double y, double height, int steps)
{
    std::vector<QPointF> points;
    for (int i = 0; i <= steps; ++i) {
        const double x = x0 + (x1 - x0) * i / steps;
        points.emplace_back(x, y + height * std::sin((x - x0) / 12.0));
    }
    return points;
}

// Swatch indices of the palette.
enum { kBlack = 1, kRed = 5, kOrange = 7, kGreen = 8, kBrown = 6, kBlue = 15, kNavy = 14 };

void drawSun(frmMain& w)
{
    constexpr double pi = 3.14159265358979;
    const QPointF c(196, 40);
    pickColour(w, kOrange);
    for (double r : {15.0, 14.0, 13.0})
        stroke(w, arc(c, r, r, 0, 2 * pi, 48));
    pickColour(w, kRed);
    for (int i = 0; i < 12; ++i) {
        const double a = i * pi / 6;
        stroke(w, {c + QPointF(20 * std::cos(a), 20 * std::sin(a)),
                   c + QPointF(28 * std::cos(a), 28 * std::sin(a))});
    }
}

void drawSea(frmMain& w)
{
    pickColour(w, kBlue);
    stroke(w, wave(6, 234, 160, 4, 80));
    stroke(w, wave(6, 234, 161, 4, 80));
    pickColour(w, kNavy);
    stroke(w, wave(14, 226, 174, 3, 80));
}

void drawTreeAndHouse(frmMain& w)
{
    constexpr double pi = 3.14159265358979;
    pickColour(w, kBrown);
    for (double x : {46.0, 47.0, 48.0, 49.0})
        stroke(w, {{x, 146}, {x, 112}});
    pickColour(w, kGreen);
    for (double r : {20.0, 17.0, 14.0, 10.0, 6.0})
        stroke(w, arc({47.5, 96}, r, r * 0.8, 0, 2 * pi, 40));
    pickColour(w, kBlack);
    stroke(w, {{92, 146}, {92, 116}, {138, 116}, {138, 146}, {92, 146}});
    stroke(w, {{88, 118}, {115, 94}, {142, 118}});
    stroke(w, {{108, 146}, {108, 130}, {120, 130}, {120, 146}});
    pickColour(w, kRed);
    stroke(w, {{87, 117}, {115, 92}, {143, 117}});
}

// What the two people say, in the order they say it, and the half line the
// host is typing when the picture is taken. People write their own words: these
// are chat lines, not the program's texts.
struct Talk {
    QString welcome, reply, plan, praise, typing;
    // A piece of each line the other side waits for.
    QString welcomeEnd, replyEnd, planEnd, praiseStart;
};

Talk talkIn(const QString& language)
{
    if (language == QLatin1String("de"))
        return {QStringLiteral("Willkommen, Ben! Die Tafel gehört uns."),
                QStringLiteral("Hallo Ada. Ich male ein Haus neben einem Baum."),
                QStringLiteral("Dann male ich Sonne und Meer dazu."),
                QStringLiteral("Schöne Wellen :)"),
                QStringLiteral("Sollen wir Cai auch einladen"),
                QStringLiteral("gehört uns."), QStringLiteral("einem Baum."),
                QStringLiteral("Meer dazu."), QStringLiteral("Schöne Wellen")};
    if (language == QLatin1String("ja"))
        return {QStringLiteral("ようこそ、ベンさん！ボードは自由に使ってね。"),
                QStringLiteral("こんにちは、エイダさん。木のそばに家を描きます。"),
                QStringLiteral("じゃあ、私は太陽と海を描きます。"),
                QStringLiteral("きれいな波ですね :)"),
                QStringLiteral("カイさんも誘いましょうか"),
                QStringLiteral("使ってね。"), QStringLiteral("家を描きます。"),
                QStringLiteral("海を描きます。"), QStringLiteral("きれいな波")};
    if (language == QLatin1String("ar"))
        return {QStringLiteral("أهلًا يا بن! اللوح لنا."),
                QStringLiteral("مرحبًا يا آدا. سأرسم بيتًا بجانب شجرة."),
                QStringLiteral("إذن سأضيف الشمس والبحر."),
                QStringLiteral("أمواج جميلة :)"),
                QStringLiteral("هل ندعو كاي للانضمام"),
                QStringLiteral("اللوح لنا."), QStringLiteral("بجانب شجرة."),
                QStringLiteral("الشمس والبحر."), QStringLiteral("أمواج جميلة")};
    return {QStringLiteral("Welcome, Ben! The board is ours."),
            QStringLiteral("Hi Ada. I'll draw a house by a tree."),
            QStringLiteral("Then I'll add the sun and the sea."),
            QStringLiteral("Nice waves :)"),
            QStringLiteral("Shall we ask Cai to join"),
            QStringLiteral("The board is ours."), QStringLiteral("by a tree."),
            QStringLiteral("the sea."), QStringLiteral("Nice waves")};
}

void save(frmMain& w, const QString& path)
{
    if (!w.grab().save(path, "PNG"))
        fail("cannot write a picture");
    std::printf("%s\n", qPrintable(QDir::toNativeSeparators(path)));
}

} // namespace

int main(int argc, char* argv[])
{
    QApplication app(argc, argv);
    QApplication::setApplicationName(appTitle());
    if (argc != 2 && argc != 3)
        fail("usage: tolvane_screenshots OUTPUT_FOLDER [LANGUAGE]");
    const QDir out(QString::fromLocal8Bit(argv[1]));
    const QString language = argc == 3 ? QString::fromLocal8Bit(argv[2]) : QString();
    registerFonts();
    // English unless a language is asked for, whatever this machine's is.
    const QString shown = tolvane::languages::install(
        QLocale(language.isEmpty() ? QStringLiteral("en") : language));
    if (!language.isEmpty() && shown != language)
        fail("no catalogue for that language");
    const Talk talk = talkIn(language);

    // Preferences of our own, so the user's file is neither read nor written.
    QTemporaryDir prefsDir;
    if (!prefsDir.isValid())
        fail("no temporary folder");
    const QString prefs = prefsDir.filePath(QStringLiteral("brisolo.ini"));
    const auto [hostPort, memberPort] = freePortPlan();
    tolvane::WritePreferences(prefs, {qint32(hostPort), qint32(memberPort), kRoomSize});

    frmMain host;
    frmMain member;
    new tolvane::WindowRoom(host, prefs);
    new tolvane::WindowRoom(member, prefs);
    host.show();
    member.show();
    if (!QTest::qWaitForWindowExposed(&host) || !QTest::qWaitForWindowExposed(&member))
        fail("the windows were not shown");

    typeInto(host.txtName, QStringLiteral("Ada"));
    QTest::mouseClick(host.cmdHost, Qt::LeftButton);
    typeInto(member.txtName, QStringLiteral("Ben"));
    typeInto(member.txtIP, QStringLiteral("127.0.0.1"));
    QTest::mouseClick(member.cmdConnect, Qt::LeftButton);
    waitFor([&] { return member.lblHost->text().contains(QStringLiteral("Ada")); },
            "the member did not join the room");

    say(host, talk.welcome);
    waitFor([&] { return transcriptHas(member, talk.welcomeEnd); },
            "the member did not get the host's line");
    say(member, talk.reply);
    waitFor([&] { return transcriptHas(host, talk.replyEnd); },
            "the host did not get the member's line");
    say(host, talk.plan);
    waitFor([&] { return transcriptHas(member, talk.planEnd); },
            "the member did not get the host's second line");

    drawTreeAndHouse(member);
    drawSun(host);
    drawSea(host);
    waitFor([&] { return host.picDraw->image() == member.picDraw->image(); },
            "the two boards did not come to show the same drawing");

    say(member, talk.praise);
    waitFor([&] { return transcriptHas(host, talk.praiseStart); },
            "the host did not get the member's last line");
    // Half a line in the host's box, as if in the middle of typing.
    typeInto(host.txtMessage, talk.typing);
    member.txtMessage->setFocus();

    if (!language.isEmpty()) {
        save(host, out.filePath(QStringLiteral("host-%1.png").arg(language)));
        return 0;
    }
    save(host, out.filePath(QStringLiteral("host.png")));
    save(member, out.filePath(QStringLiteral("member.png")));
    return 0;
}
