#pragma once

#include "net/RoomView.h"
#include "protocol/BoardPicture.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QTimer>

namespace tolvane::test {

struct Segment {
    float x1, y1, x2, y2;
    qint32 colour;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// A window stand-in that keeps what the room shows, for tests without widgets.
inline QImage blankBoard()
{
    QImage board(kBoardSize, QImage::Format_RGB32);
    board.fill(Qt::white);
    return board;
}

class RecordingView : public RoomView {
public:
    QString name;
    QString address;
    QString colourField = QStringLiteral("0000000000");

    QStringList status;     // every status entry, in order
    QStringList transcript; // every transcript line since the last clear
    QStringList quiet;      // the transcript lines that came without any notice
    QStringList arrived;    // the chat lines from others that were noticed
    QStringList privately;  // the transcript lines marked as private, own ones too
    QString hostLabel;
    bool kickVisible = false;
    int rosterSelectionClears = 0;
    int canvasClears = 0;
    QList<Segment> segments;
    QImage board = blankBoard(); // what boardPicture() gives and setBoardPicture() sets
    int boardPictures = 0;       // setBoardPicture() calls
    int busyNotices = 0;
    int closeRequests = 0;
    // What the user types when asked for a room's password (empty: Cancel).
    QString passwordAnswer;
    int passwordAsks = 0;

    QString ownName() const override { return name; }
    QString hostAddress() const override { return address; }
    void appendStatus(const ShownText& entry) override { status.append(entry.text()); }
    void appendTranscript(const ShownText& line) override { transcript.append(line.text()); }
    void appendQuietly(const ShownText& line) override
    {
        transcript.append(line.text());
        quiet.append(line.text());
    }
    void appendPrivateLine(const ShownText& line, bool own) override
    {
        RoomView::appendPrivateLine(line, own);
        privately.append(line.text());
    }
    void chatLineArrived(const QString& sender, const QString& text) override
    {
        arrived.append(sender.isEmpty() ? text : sender + QStringLiteral(": ") + text);
    }
    void clearTranscript() override { transcript.clear(); }
    void setHostLabel(const QString& text) override { hostLabel = text; }
    void setKickVisible(bool visible) override { kickVisible = visible; }
    void clearRosterSelection() override { ++rosterSelectionClears; }
    void clearCanvas() override
    {
        ++canvasClears;
        segments.clear();
        board = blankBoard();
    }
    void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) override
    {
        segments.append({x1, y1, x2, y2, colourRef});
    }
    QImage boardPicture() const override { return board; }
    void setBoardPicture(const QImage& picture) override
    {
        ++boardPictures;
        board = picture;
    }
    QString sCurrentColor() const override { return colourField; }
    void showBusyNotice() override { ++busyNotices; }
    void closeWindow() override { ++closeRequests; }
    void askRoomPassword(std::function<void(const QString&)> answer) override
    {
        ++passwordAsks;
        // Later, as the dialog's own answer comes.
        QTimer::singleShot(0, [answer = std::move(answer), password = passwordAnswer] { answer(password); });
    }

    QString lastStatus() const { return status.isEmpty() ? QString() : status.last(); }
};

} // namespace tolvane::test
