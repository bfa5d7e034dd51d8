#pragma once

#include "Measure.h"
#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Room.h"
#include "net/RoomView.h"
#include "net/TcpSocketControl.h"
#include "protocol/BoardPicture.h"
#include "settings/Preferences.h"

#include <QString>
#include <QStringList>
#include <functional>
#include <memory>

namespace bench {

inline QImage blankBoard()
{
    QImage board(tolvane::kBoardSize, QImage::Format_RGB32);
    board.fill(Qt::white);
    return board;
}

// A window stand-in that keeps only what the benchmarks look at, and tells
// when a transcript line arrives (with the time it arrived).
class BenchView : public tolvane::RoomView {
public:
    QString name;
    QString hostLabel;
    qint64 transcriptLines = 0;
    QString lastLine;
    QStringList status;
    QImage board = blankBoard();
    std::function<void(const QString& line, qint64 atNs)> onTranscript;

    QString ownName() const override { return name; }
    QString hostAddress() const override { return QStringLiteral("127.0.0.1"); }
    void appendStatus(const tolvane::ShownText& entry) override { status.append(entry.text()); }
    void appendTranscript(const tolvane::ShownText& line) override
    {
        ++transcriptLines;
        lastLine = line.text();
        if (onTranscript)
            onTranscript(lastLine, monotonicNs());
    }
    void clearTranscript() override {}
    void setHostLabel(const QString& text) override { hostLabel = text; }
    void setKickVisible(bool) override {}
    void clearRosterSelection() override {}
    void clearCanvas() override {}
    void drawSegment(float, float, float, float, qint32) override {}
    QImage boardPicture() const override { return board; }
    void setBoardPicture(const QImage& picture) override { board = picture; }
    QString sCurrentColor() const override { return QStringLiteral("0000000000"); }
    void showBusyNotice() override {}
    void closeWindow() override {}
};

// One copy of the program without its window: its own settings, its own
// preferences path and real loopback sockets.
class BenchRoom {
public:
    BenchRoom(const QString& name, qint32 firstLocalPort, qint32 firstRemotePort,
              qint16 maxConnections, const QString& preferencesPath)
    {
        settings.lFirstLocalPort = firstLocalPort;
        settings.lFirstRemotePort = firstRemotePort;
        settings.iMaxConnections = maxConnections;
        view.name = name;
        room = std::make_unique<tolvane::Room>(
            settings, view,
            [](QObject* parent) -> tolvane::SocketControl* {
                return new tolvane::TcpSocketControl(parent);
            },
            preferencesPath);
        room->createSlots();
    }
    ~BenchRoom()
    {
        // Leave without the exit question and without lingering sockets.
        room->joining().closeMember();
        for (int i = 0; i < room->delivery().slotBound(); ++i)
            room->delivery().closeSlot(i);
    }

    void host() { room->hosting().cmdHost_Click(); }
    // Hosts, and waits for a private room's key, which members would wait for.
    bool hostAndWait()
    {
        host();
        return waitUntil([this] { return !room->net().roomKey.isPrivate() || room->net().roomKey.hostKeyReady(); },
                         60000);
    }
    // An empty password leaves the room open.
    void setPassword(const QString& password) { room->net().roomKey.setPassword(password); }
    void connect() { room->joining().cmdConnect_Click(); }
    QString name() const { return view.name; }
    QStringList rows() const { return room->roster().rows(); }
    bool idle() const { return room->queue().isEmpty(); }

    tolvane::Settings settings;
    BenchView view;
    std::unique_ptr<tolvane::Room> room;
};

} // namespace bench
