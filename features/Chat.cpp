#include "features/Chat.h"

#include "features/FeatureContext.h"
#include "protocol/Tags.h"

#include <QRegularExpression>


namespace tolvane {

bool Chat::Send(const QString& text)
{
    FeatureContext& r = m_room;
    const QString name = r.ownName();
    // A line break would end the chat line on the wire and turn the rest into
    // lines no receiver understands, so a pasted text goes as one line per line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    if (m_whisper)
        return sendWhisper(lines);
    for (const QString& line : lines) {
        r.queueForRoom(makeLine(TagId::Message, name + QStringLiteral(": ") + line));
        r.showOwnLine(ShownText::name(name) + QStringLiteral(": ") + ShownText::said(line));
    }
    return true;
}

bool Chat::sendWhisper(const QStringList& lines)
{
    FeatureContext& r = m_room;
    const QString name = r.ownName();
    const WhisperTarget to = *m_whisper;
    //: Before a private line the user sent to one person, in the transcript; %1 is that person's name.
    const ShownText prefix = ShownText::filled(tr("(to %1)"), ShownText::name(to.name)) + QStringLiteral(" ");
    for (const QString& line : lines) {
        // Nobody there under that number: nothing goes, the first line included.
        if (!r.queueWhisper(to.number, to.name, name + QStringLiteral(": ") + line)) {
            r.showStatus(notDelivered(to.name));
            return false;
        }
        r.showOwnWhisper(prefix + ShownText::name(name) + QStringLiteral(": ") + ShownText::said(line));
    }
    m_whisper.reset();
    return true;
}

ShownText Chat::notDelivered(const QString& name)
{
    //: Status line; %1 is the name of the one a private line was for.
    return ShownText::filled(tr("%1 has left: your private line did not reach them."), ShownText::name(name));
}

void Chat::NameEnter()
{
    FeatureContext& r = m_room;
    const QString name = r.ownName();
    if (r.isMember())
        r.queueForHost(makeLine(TagId::ChangeName, name));
    if (r.isHostingTest()) {
        r.setHostLabel(name);
        r.queueForMembers(makeLine(TagId::HostChangeName, name));
    }
}

} // namespace tolvane
