#include "features/Chat.h"

#include "features/FeatureContext.h"
#include "protocol/Tags.h"

#include <QRegularExpression>


namespace tolvane {

void Chat::Send(const QString& text)
{
    FeatureContext& r = m_room;
    const QString name = r.ownName();
    // A line break would end the chat line on the wire and turn the rest into
    // lines no receiver understands, so a pasted text goes as one line per line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        r.queueForRoom(makeLine(TagId::Message, name + QStringLiteral(": ") + line));
        r.showOwnLine(ShownText::name(name) + QStringLiteral(": ") + ShownText::said(line));
    }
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
