#include "features/Chat.h"

#include "net/Room.h"
#include "protocol/Tags.h"

#include <QRegularExpression>


namespace tolvane {

void Chat::Send(const QString& text)
{
    Room& r = m_room;
    const QString name = r.view.ownName();
    // A line break would end the chat line on the wire and turn the rest into
    // lines no receiver understands, so a pasted text goes as one line per line.
    static const QRegularExpression lineBreak(QStringLiteral("\r\n|\r|\n"));
    QStringList lines = text.split(lineBreak);
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    for (const QString& line : lines) {
        r.queueForRoom(makeLine(TagId::Message, name + QStringLiteral(": ") + line));
        r.view.appendTranscript(ShownText::name(name) + QStringLiteral(": ") + ShownText::said(line));
    }
}

void Chat::NameEnter()
{
    Room& r = m_room;
    const QString name = r.view.ownName();
    if (r.memberConnected())
        r.queue.append(makeLine(TagId::ChangeName, name), Connections::memberTarget());
    if (r.isHostingTest()) {
        r.view.setHostLabel(name);
        r.queueForConnectedSlots(makeLine(TagId::HostChangeName, name));
    }
}

} // namespace tolvane
