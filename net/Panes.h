#pragma once

#include "features/FeatureContext.h"
#include "net/Delivery.h"
#include "net/RecentTalk.h"
#include "net/RoomView.h"
#include "protocol/Dispatcher.h"

namespace tolvane {

// The window as the room's lines and features see it: every chat line that
// reaches the transcript is kept for newcomers and ends the host's recent
// talk, and the features' lines go out by the targets rule.
class Panes : public RoomScreen, public FeatureContext {
public:
    Panes(RoomView& view, Delivery& delivery, RecentTalk& recent, const HostDuties& host,
          MemberDuties& member)
        : m_view(view), m_delivery(delivery), m_recent(recent), m_host(host), m_member(member)
    {
    }

    void appendStatus(const ShownText& entry) override { m_view.appendStatus(entry); }
    // Only received chat lines come here; the own ones come through showOwnLine.
    void appendTranscript(const ShownText& line) override
    {
        m_member.earlierEnds();
        m_recent.remember(line.text());
        m_view.appendTranscript(line);
        m_view.chatLineArrived(line.sender(), line.saidText());
    }
    void showOwnLine(const ShownText& line) override
    {
        m_member.earlierEnds();
        m_recent.remember(line.text());
        m_view.appendOwnLine(line);
    }
    void setHostLabel(const QString& text) override { m_view.setHostLabel(text); }
    void clearCanvas() override { m_view.clearCanvas(); }
    void setBoardPicture(const QImage& picture) override { m_view.setBoardPicture(picture); }
    void drawSegment(float x1, float y1, float x2, float y2, qint32 colourRef) override
    {
        m_view.drawSegment(x1, y1, x2, y2, colourRef);
    }

    QString ownName() const override { return m_view.ownName(); }
    QString currentColour() const override { return m_view.sCurrentColor(); }
    void queueForRoom(const QString& text) override { m_delivery.toRoom(text); }
    void queueForHost(const QString& text) override { m_delivery.toHost(text); }
    void queueForMembers(const QString& text) override { m_delivery.toConnectedSlots(text); }
    bool isMember() const override { return m_delivery.memberConnected(); }
    bool isHostingTest() const override { return m_host.isHostingTest(); }

private:
    RoomView& m_view;
    Delivery& m_delivery;
    RecentTalk& m_recent;
    const HostDuties& m_host;
    MemberDuties& m_member;
};

} // namespace tolvane
