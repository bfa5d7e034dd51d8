/*
 * Joins what shows a room's lines and what features call into one object that holds nothing but
 * references. Received chat and whispers are added to the view and then announced with
 * chatLineArrived; own lines take separate methods that skip the announcement. Public chat also
 * goes to the recent-talk store. Features' lines go to the delivery queue, except whispers, which
 * go through the member or host duties depending on whether the member socket is connected.
 */
#pragma once

#include "features/FeatureContext.h"
#include "net/Delivery.h"
#include "net/RecentTalk.h"
#include "net/RoomView.h"
#include "protocol/Dispatcher.h"
#include "protocol/FeatureWords.h"
#include "protocol/Roster.h"

namespace tolvane {

// The window as the room's lines and features see it: every chat line that
// reaches the transcript is kept for newcomers and ends the host's recent
// talk, and the features' lines go out by the targets rule.
class Panes : public RoomScreen, public FeatureContext {
public:
    // Only references are stored, so the six objects must outlive this one.
    Panes(RoomView& view, Delivery& delivery, RecentTalk& recent, HostDuties& host,
          MemberDuties& member, const Roster& roster)
        : m_view(view), m_delivery(delivery), m_recent(recent), m_host(host), m_member(member),
          m_roster(roster)
    {
    }

    void appendStatus(const ShownText& entry) override { m_view.appendStatus(entry); }
    // Only received chat lines come here; the own ones come through showOwnLine.
    void appendTranscript(const ShownText& line) override
    {
        m_member.earlierEnds();
        m_recent.remember(line.text());
        m_view.appendTranscript(line);
        // Announced after the line was handed to the view, so the view has the line before it is
        // told to notice it.
        m_view.chatLineArrived(line.sender(), line.saidText());
    }
    void showOwnLine(const ShownText& line) override
    {
        m_member.earlierEnds();
        m_recent.remember(line.text());
        m_view.appendOwnLine(line);
    }
    // Private lines are never kept for newcomers; one from someone else is
    // noticed as any chat line is.
    void appendWhisper(const ShownText& line) override
    {
        m_member.earlierEnds();
        m_view.appendPrivateLine(line, false);
        m_view.chatLineArrived(line.sender(), line.saidText());
    }
    void showOwnWhisper(const ShownText& line) override
    {
        m_member.earlierEnds();
        m_view.appendPrivateLine(line, true);
    }
    void showStatus(const ShownText& entry) override { m_view.appendStatus(entry); }
    // For a connected member a negative row stands for the host and is offered as number 0; for a
    // host the same row gives Nobody. From row 0 up, both roles share the roster checks below.
    WhisperOffer whisperOffer(int row) const override
    {
        using Why = WhisperOffer::Why;
        if (m_delivery.memberConnected()) {
            // Tested before the row, so a member whose host lacks whispers gets HostCannot for
            // every row, even an open one.
            if (!m_member.hostSpeaks(feature::kWhisper))
                return {Why::HostCannot};
            if (row < 0)
                return {Why::Offered, 0};
        } else if (row < 0 || !m_host.isHostingTest()) {
            return {Why::Nobody};
        }
        // hasRow comes first, so isOpen is not asked about a row the roster lacks.
        if (!m_roster.hasRow(row) || m_roster.isOpen(row))
            return {Why::Nobody};
        if (!m_roster.speaks(row, feature::kWhisper))
            return {Why::TargetCannot};
        return {Why::Offered, m_roster.number(row)};
    }
    bool queueWhisper(qint32 number, const QString& name, const QString& payload) override
    {
        if (m_delivery.memberConnected())
            return m_member.sendWhisper(number, name, payload);
        // Number 0 means the host itself, so when hosting it returns false without reaching
        // sendWhisper.
        return number != 0 && m_host.sendWhisper(number, payload);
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
    HostDuties& m_host;
    MemberDuties& m_member;
    const Roster& m_roster;
};

} // namespace tolvane
