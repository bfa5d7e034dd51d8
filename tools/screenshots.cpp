// Makes the README's pictures: a host and a member in one process, joined over
// loopback, chatting and drawing through their windows' own controls; then both
// windows are saved as PNG files.
//   tolvane_screenshots OUTPUT_FOLDER
// scripts/screenshots.sh runs it offscreen and shrinks the files.

#include "features/AppTitle.h"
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
    QTest::keyClicks(box, text);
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
    if (argc != 2)
        fail("usage: tolvane_screenshots OUTPUT_FOLDER");
    const QDir out(QString::fromLocal8Bit(argv[1]));
    registerFonts();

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

    say(host, QStringLiteral("Welcome, Ben! The board is ours."));
    waitFor([&] { return transcriptHas(member, QStringLiteral("The board is ours.")); },
            "the member did not get the host's line");
    say(member, QStringLiteral("Hi Ada. I'll draw a house by a tree."));
    waitFor([&] { return transcriptHas(host, QStringLiteral("by a tree.")); },
            "the host did not get the member's line");
    say(host, QStringLiteral("Then I'll add the sun and the sea."));
    waitFor([&] { return transcriptHas(member, QStringLiteral("the sea.")); },
            "the member did not get the host's second line");

    drawTreeAndHouse(member);
    drawSun(host);
    drawSea(host);
    waitFor([&] { return host.picDraw->image() == member.picDraw->image(); },
            "the two boards did not come to show the same drawing");

    say(member, QStringLiteral("Nice waves :)"));
    waitFor([&] { return transcriptHas(host, QStringLiteral("Nice waves")); },
            "the host did not get the member's last line");
    // Half a line in the host's box, as if in the middle of typing.
    typeInto(host.txtMessage, QStringLiteral("Shall we ask Cai to join"));
    member.txtMessage->setFocus();

    save(host, out.filePath(QStringLiteral("host.png")));
    save(member, out.filePath(QStringLiteral("member.png")));
    return 0;
}
