#include "protocol/Tags.h"

#include "protocol/Dispatcher.h"

namespace tolvane {

using namespace Qt::StringLiterals;

// The whole protocol in one place: each tag, the side it is taken from, what
// its payload holds and who handles it. A tag without a handler is ignored.
const std::array<TagSpec, 20> kTagTable{{
    {TagId::ChangeName, "[Change Name]"_L1, Side::Member, Fields::Text, &Dispatcher::onChangeName},
    {TagId::ClearDraw, "[Clear Draw]"_L1, Side::Both, Fields::None, &Dispatcher::onClearDraw},
    // From a member: it leaves. From the host: it lets the member go (its
    // goodbye before every close of its own), so the end of the connection
    // that follows is not tried again.
    {TagId::Disconnect, "[Disconnect]"_L1, Side::Both, Fields::None, &Dispatcher::onDisconnect},
    {TagId::Disconnected, "[Disconnected]"_L1, Side::Host, Fields::Index, &Dispatcher::onDisconnected},
    {TagId::Host, "[Host]"_L1, Side::Host, Fields::Text, &Dispatcher::onHost},
    {TagId::HostChangeName, "[Host Change Name]"_L1, Side::Host, Fields::Text, &Dispatcher::onHostChangeName},
    {TagId::Joined, "[Joined]"_L1, Side::Both, Fields::Text, &Dispatcher::onJoined},
    {TagId::Kicked, "[Kicked]"_L1, Side::Host, Fields::Index, &Dispatcher::onKicked},
    {TagId::Line, "[Line]"_L1, Side::Both, Fields::Segment, &Dispatcher::onLine},
    {TagId::Message, "[Message]"_L1, Side::Both, Fields::Text, &Dispatcher::onMessage},
    {TagId::People, "[People]"_L1, Side::Host, Fields::IndexText, &Dispatcher::onPeople},
    {TagId::HostRefresh, "[Host Refresh]"_L1, Side::Nobody, Fields::Text, nullptr},
    // Beyond the original twelve: the host's canvas for a newcomer. Peers that
    // do not know it ignore it like any unknown tag.
    {TagId::Board, "[Board]"_L1, Side::Host, Fields::Picture, &Dispatcher::onBoard},
    // A host whose room needs a password says so, in plain text, to a copy
    // that came without TLS, and closes. Taken as the host's first line only.
    {TagId::PrivateRoom, "[Private Room]"_L1, Side::Host, Fields::None, &Dispatcher::onPrivateRoom},
    // One line of the host's recent talk for a newcomer, "name: text", sent
    // right after its "[Board]"; taken only there.
    {TagId::Earlier, "[Earlier]"_L1, Side::Host, Fields::Text, &Dispatcher::onEarlier},
    // What a copy can do beyond the base protocol, as words: a member's right
    // after its "[Joined]", the host's in answer to it.
    {TagId::Features, "[Features]"_L1, Side::Both, Fields::Text, &Dispatcher::onFeatures},
    // The host tells its members what the member in a row can do, and the
    // number its private lines are addressed by.
    {TagId::PeopleFeatures, "[People Features]"_L1, Side::Host, Fields::IndexText, &Dispatcher::onPeopleFeatures},
    // A private line: from a member, for the one its number names; from the
    // host, from the one its number names. The host passes it on to that
    // member alone and shows it only when it is for the host itself.
    {TagId::Whisper, "[Whisper]"_L1, Side::Both, Fields::NumberText, &Dispatcher::onWhisper},
    // The private line this member sent to that number found nobody there.
    {TagId::WhisperLost, "[Whisper Lost]"_L1, Side::Host, Fields::NumberText, &Dispatcher::onWhisperLost},
    // The host removes this member, and names itself; its "[Disconnect]" and
    // its close follow. Older peers ignore it and see only the close.
    {TagId::KickedBy, "[Kicked By]"_L1, Side::Host, Fields::Text, &Dispatcher::onKickedBy},
}};

const TagSpec& tagSpec(TagId id)
{
    for (const TagSpec& entry : kTagTable) {
        if (entry.id == id)
            return entry;
    }
    Q_UNREACHABLE();
}

QString makeLine(TagId id, const QString& payload)
{
    const TagSpec& entry = tagSpec(id);
    if (entry.fields == Fields::None)
        return QString(entry.tag);
    return entry.tag + u' ' + payload;
}

} // namespace tolvane
