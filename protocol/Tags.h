#pragma once

#include <QLatin1StringView>
#include <QString>
#include <array>

namespace tolvane {

class Dispatcher;
struct Message;

// Which side a line is taken from: Host lines are acted on only when they
// arrive on the member socket, Member lines only when they arrive on a slot.
enum class Side { Host, Member, Both, Nobody };

// What a payload holds; lines whose fields do not match are dropped whole.
enum class Fields {
    None,      // no payload at all
    Text,      // free text
    Index,     // one ten-character slot index
    IndexText, // a slot index, then free text
    Segment,   // x1, y1, x2, y2, colour: five ten-character numbers
    Picture,   // the board as a base64 PNG of its logical size
    NumberText, // one ten-character number, 0 or more, then free text
};

enum class TagId {
    ChangeName,
    ClearDraw,
    Disconnect,
    Disconnected,
    Host,
    HostChangeName,
    Joined,
    Kicked,
    Line,
    Message,
    People,
    HostRefresh,
    Board,
    PrivateRoom,
    Earlier,
    Features,
    PeopleFeatures,
    Whisper,
    WhisperLost,
    KickedBy,
};

struct TagSpec {
    TagId id;
    QLatin1StringView tag;
    Side takenFrom;
    Fields fields;
    void (Dispatcher::*handler)(const Message&);
};

// Every tag of the protocol, in the order a received tag is compared with them.
extern const std::array<TagSpec, 20> kTagTable;

const TagSpec& tagSpec(TagId id);

// The message text as queued: the tag alone for tags without fields,
// otherwise the tag, one space and the payload.
QString makeLine(TagId id, const QString& payload = QString());

} // namespace tolvane
