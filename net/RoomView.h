#pragma once

#include "protocol/ShownText.h"

#include <QImage>
#include <QString>
#include <functional>

namespace tolvane {

// What the room's logic needs of the window: the name and address boxes, the
// panes, the host label, the canvas and the palette, the Kick button, the
// busy notice and the password question. The main window implements it;
// tests use a recording one.
class RoomView {
public:
    virtual ~RoomView() = default;

    virtual QString ownName() const = 0;     // txtName
    virtual QString hostAddress() const = 0; // txtIP

    // txtStatus gains CR LF + entry (an empty pane drops the leading CR LF).
    virtual void appendStatus(const ShownText& entry) = 0;
    // txtDialog gains line + CR LF.
    virtual void appendTranscript(const ShownText& line) = 0;
    // The same for a line the user sent: it is not announced to a screen
    // reader, since the user just wrote it.
    virtual void appendOwnLine(const ShownText& line) { appendTranscript(line); }
    // txtDialog gains line + CR LF, raising no notice of any kind: the
    // host's recent talk and the marks around it.
    virtual void appendQuietly(const ShownText& line) { appendTranscript(line); }
    // txtDialog gains a private line, to or from the user alone, marked
    // apart from the room's lines; the own ones are not announced.
    virtual void appendPrivateLine(const ShownText& line, bool own)
    {
        if (own)
            appendOwnLine(line);
        else
            appendTranscript(line);
    }
    // A chat line from someone else has gone into txtDialog (the own lines
    // never come here): who sent it (empty when the line names nobody) and
    // the text.
    virtual void chatLineArrived(const QString& sender, const QString& text)
    {
        Q_UNUSED(sender)
        Q_UNUSED(text)
    }
    virtual void clearTranscript() = 0;
    virtual void setHostLabel(const QString& text) = 0;
    virtual void setKickVisible(bool visible) = 0;
    virtual void clearRosterSelection() = 0;

    virtual void clearCanvas() = 0;
    virtual void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) = 0;
    // The canvas at its logical size, one pixel per 15 twips, whatever the
    // screen's scale.
    virtual QImage boardPicture() const = 0;
    // Replaces the whole canvas with a picture of its logical size and repaints.
    virtual void setBoardPicture(const QImage& picture) = 0;
    // The selected swatch's colour as a ten-character field; empty when none is.
    virtual QString sCurrentColor() const = 0;

    // Tells the user a socket is in use, and returns at once: the notice is
    // put away later, from the event loop, and nothing waits on it.
    virtual void showBusyNotice() = 0;
    // Asks for a room's password, "This room needs a password.", and hands
    // the answer on later, outside the caller; empty when the user cancelled.
    virtual void askRoomPassword(std::function<void(const QString& password)> answer)
    {
        answer(QString());
    }
    // Closes the window later, outside the handler that asks for it.
    virtual void closeWindow() = 0;
};

} // namespace tolvane
