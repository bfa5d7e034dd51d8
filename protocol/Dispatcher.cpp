#include "protocol/Dispatcher.h"

#include "protocol/BoardPicture.h"
#include "protocol/FeatureWords.h"
#include "protocol/LineFormat.h"
#include "protocol/Roster.h"
#include "protocol/Tags.h"

namespace tolvane {

void Dispatcher::ProcessData(const QStringList& lines, PeerId viConnection)
{
    // Each handler runs to its end, relays included, before the next line.
    for (const QString& line : lines)
        processLine(line, viConnection);
}

void Dispatcher::processLine(const QString& line, PeerId viConnection)
{
    const CutLine cut = cutLine(line);
    // The recent talk is the run of "[Earlier]" lines right after the board:
    // any other line from the host ends it, whatever its tag.
    static const QLatin1StringView earlier = tagSpec(TagId::Earlier).tag;
    if (viConnection.isMember() && cut.tag != earlier)
        m_member.earlierEnds();
    for (const TagSpec& entry : kTagTable) {
        if (cut.tag != entry.tag)
            continue;
        if (!entry.handler || !accepted(entry, viConnection))
            return;
        Message m{cut.payload, viConnection, {}, {}};
        if (!readFields(entry, m))
            return;
        (this->*entry.handler)(m);
        return;
    }
}

bool Dispatcher::accepted(const TagSpec& entry, PeerId source) const
{
    switch (entry.takenFrom) {
    case Side::Host:
        return source.isMember();
    case Side::Member:
        return source.isSlot();
    case Side::Both:
        return true;
    case Side::Nobody:
        return false;
    }
    return false;
}

// A field that does not convert, an index that names no row of this roster,
// a segment shorter than its five fields, or a picture that does not decode to
// the board's size: the line is dropped whole.
bool Dispatcher::readFields(const TagSpec& entry, Message& m) const
{
    switch (entry.fields) {
    case Fields::None:
    case Fields::Text:
        return true;
    case Fields::Index:
    case Fields::IndexText: {
        const auto k = fieldNumber(m.payload, 1, true);
        if (!k || !m_roster.hasRow(*k))
            return false;
        m.numbers[0] = *k;
        return true;
    }
    case Fields::Segment:
        if (m.payload.size() < 50)
            return false;
        for (qint16 n = 1; n <= 5; ++n) {
            const auto v = fieldNumber(m.payload, n, false);
            if (!v)
                return false;
            m.numbers[size_t(n - 1)] = *v;
        }
        return true;
    case Fields::Picture:
        m.picture = boardFromPayload(m.payload);
        return !m.picture.isNull();
    case Fields::NumberText: {
        const auto n = m.payload.size() >= 10 ? fieldNumber(m.payload, 1, false) : std::nullopt;
        if (!n || *n < 0)
            return false;
        m.numbers[0] = *n;
        return true;
    }
    }
    return false;
}

void Dispatcher::onChangeName(const Message& m)
{
    m_roster.setRow(m.source.index(), nameFromPeer(m.payload));
    m_host.SendPersonName(m.source.index());
}

void Dispatcher::onClearDraw(const Message& m)
{
    m_screen.clearCanvas();
    m_host.relay(makeLine(TagId::ClearDraw), m.source);
}

void Dispatcher::onDisconnect(const Message& m)
{
    if (m.source.isMember())
        m_member.hostLetsGo();
    else
        m_host.memberLeft(m.source.index());
}

void Dispatcher::onDisconnected(const Message& m)
{
    const int k = m.numbers[0];
    //: Status line; %1 is a member's name.
    m_screen.appendStatus(ShownText::filled(tr("%1 disconnected."), ShownText::name(m_roster.row(k))));
    m_roster.openRow(k);
}

void Dispatcher::onHost(const Message& m)
{
    const QString name = nameFromPeer(m.payload);
    m_hostName = name;
    m_screen.setHostLabel(name);
    //: Status line of a member that joined a room; %1 is the host's name.
    m_screen.appendStatus(ShownText::filled(tr("You have connected to %1."), ShownText::name(name)));
}

void Dispatcher::onPrivateRoom(const Message&)
{
    m_member.roomIsPrivate();
}

void Dispatcher::onHostChangeName(const Message& m)
{
    m_hostName = nameFromPeer(m.payload);
    m_screen.setHostLabel(m_hostName);
}

void Dispatcher::onJoined(const Message& m)
{
    // Relayed as it is taken: cut to the bound of a name.
    const QString name = nameFromPeer(m.payload);
    //: Status line; %1 is the name of the member who joined.
    m_screen.appendStatus(ShownText::filled(tr("%1 joined."), ShownText::name(name)));
    m_host.relay(makeLine(TagId::Joined, name), m.source);
    // Relayed first, so the others hear of the newcomer before its roster row.
    const int k = m.source.index();
    if (m_host.isHostingTest() && m.source.isSlot() && m_roster.hasRow(k)) {
        m_roster.setRow(k, name);
        m_host.SendPeopleList(k);
        // Right after the roster, so every line drawn from now on lands on top.
        m_host.SendBoard(k);
        m_host.SendEarlier(k);
        m_host.SendPersonName(k);
    }
}

void Dispatcher::onKicked(const Message& m)
{
    const int k = m.numbers[0];
    //: Status line: the host removed a member from the room; %1 is the member's name.
    m_screen.appendStatus(ShownText::filled(tr("Kicked %1."), ShownText::name(m_roster.row(k))));
    m_roster.openRow(k);
}

void Dispatcher::onLine(const Message& m)
{
    const auto& v = m.numbers;
    m_screen.drawSegment(float(v[0]), float(v[1]), float(v[2]), float(v[3]), v[4]);
    m_host.relay(makeLine(TagId::Line, m.payload), m.source);
}

// Where the sender's name ends in a chat line's payload, "name: text". A name
// may hold ": " itself, so the names this copy was told of decide: on the host
// the name of the slot the line came from, on a member the host's and the
// roster's; the longest that the payload starts with, followed by ": ". A
// name the room never told of ends at the first ": ".
qsizetype Dispatcher::senderLength(const QString& payload, PeerId source) const
{
    const QLatin1String colon(": ");
    const qsizetype first = payload.indexOf(colon);
    // With a single ": " in the line there is nothing to choose.
    if (first < 0 || payload.indexOf(colon, first + 2) < 0)
        return first;
    qsizetype best = first;
    const auto consider = [&](const QString& name) {
        if (name.size() > best && name.contains(colon) && payload.startsWith(name)
            && QStringView(payload).sliced(name.size()).startsWith(colon))
            best = name.size();
    };
    if (source.isSlot()) {
        if (m_roster.hasRow(source.index()))
            consider(m_roster.row(source.index()));
        return best;
    }
    consider(m_hostName);
    for (int i = 0; i < m_roster.count(); ++i)
        consider(m_roster.row(i));
    return best;
}

void Dispatcher::onMessage(const Message& m)
{
    m_screen.appendTranscript(ShownText::chatLine(m.payload, senderLength(m.payload, m.source)));
    m_host.relay(makeLine(TagId::Message, m.payload), m.source);
}

void Dispatcher::onPeople(const Message& m)
{
    // The row text is sLongParam(payload, 2), read in place: it may be long.
    m_roster.setRowFromHost(m.numbers[0], nameFromPeer(QStringView(m.payload).mid(10)));
}

// Not relayed: each member gets the board from the host when it joins.
void Dispatcher::onBoard(const Message& m)
{
    m_screen.setBoardPicture(m.picture);
    m_member.earlierMayFollow();
}

// Not relayed either, and shown apart from what is said from now on.
void Dispatcher::onEarlier(const Message& m)
{
    m_member.takeEarlier(ShownText::chatLine(m.payload));
}

void Dispatcher::onFeatures(const Message& m)
{
    const QStringList words = knownFeatureWords(m.payload);
    if (m.source.isMember())
        m_member.hostSpeaks(words);
    else
        m_host.memberSpeaks(m.source.index(), words);
}

// Row k's member can do these things, and is whispered to by this number.
void Dispatcher::onPeopleFeatures(const Message& m)
{
    const int k = m.numbers[0];
    const auto number = fieldNumber(m.payload, 2, false);
    if (!number || *number <= 0 || m_roster.isOpen(k))
        return;
    m_roster.setFeatures(k, *number, knownFeatureWords(QStringView(m.payload).mid(20)));
}

void Dispatcher::onWhisper(const Message& m)
{
    const QString line = m.payload.mid(10);
    if (m.source.isSlot()) {
        // Only a member that said it speaks private lines has a number its
        // line can be passed on under.
        const int from = m.source.index();
        if (!m_host.isHostingTest() || !m_roster.speaks(from, feature::kWhisper))
            return;
        if (m.numbers[0] != 0) {
            m_host.passWhisper(from, m.numbers[0], line);
            return;
        }
    }
    //: Before a private line someone sent to the user alone, in the transcript.
    m_screen.appendWhisper(ShownText::filled(tr("(to you) %1"),
                                             ShownText::chatLine(line, senderLength(line, m.source))));
}

void Dispatcher::onWhisperLost(const Message& m)
{
    m_member.whisperLost(m.numbers[0]);
}

void Dispatcher::onKickedBy(const Message& m)
{
    // A host that names nobody is the host this member knows.
    m_member.hostRemovesYou(m.payload.isEmpty() ? m_hostName : nameFromPeer(m.payload));
}

} // namespace tolvane
