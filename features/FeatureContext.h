#pragma once

#include "protocol/ShownText.h"

#include <QString>
#include <QtGlobal>

namespace tolvane {

// Whether the user may send a private line to someone, and if not, why.
struct WhisperOffer {
    enum class Why {
        Offered,
        Nobody,       // nobody sits there, or this copy is in no room
        TargetCannot, // that person's copy cannot receive private lines
        HostCannot,   // the host's copy cannot pass them on
    };
    Why why = Why::Nobody;
    qint32 number = 0; // what the line is addressed by (0: the host)
    bool offered() const { return why == Why::Offered; }
};

// What chat and drawing need of the room they belong to: the user's name and
// colour, the three ways a line goes out, the hosting test, and the window's
// transcript, host label and canvas. The room implements it, so the features
// know nothing of sockets, slots or the queue.
class FeatureContext {
public:
    virtual ~FeatureContext() = default;

    virtual QString ownName() const = 0;
    // The swatch colour as the ten-digit field the wire carries.
    virtual QString currentColour() const = 0;

    // The member socket when connected, else every connected slot.
    virtual void queueForRoom(const QString& line) = 0;
    // The member socket alone (queued even while it is not connected).
    virtual void queueForHost(const QString& line) = 0;
    // Every connected slot.
    virtual void queueForMembers(const QString& line) = 0;

    virtual bool isMember() const = 0;
    virtual bool isHostingTest() const = 0;

    // One of the user's own chat lines, for the transcript (no notice of it).
    virtual void showOwnLine(const ShownText& line) = 0;

    // A private line to the member in a roster row, or to the host (row -1).
    virtual WhisperOffer whisperOffer(int row) const = 0;
    // Queues a private line for the one with that number (0: the host);
    // false, with nothing queued, when nobody who can take it is there.
    virtual bool queueWhisper(qint32 number, const QString& name, const QString& payload) = 0;
    // One of the user's own private lines, for the transcript only.
    virtual void showOwnWhisper(const ShownText& line) = 0;
    virtual void showStatus(const ShownText& entry) = 0;
    virtual void setHostLabel(const QString& text) = 0;
    virtual void clearCanvas() = 0;
    virtual void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) = 0;
};

} // namespace tolvane
