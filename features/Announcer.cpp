#include "features/Announcer.h"

#include "features/Accessibility.h"

#include <QAccessible>
#include <QAccessibleWidget>

namespace {

QAccessibleInterface* notificationRole(const QString& className, QObject* object)
{
    if (className == QLatin1String("Announcer") && object && object->isWidgetType())
        return new QAccessibleWidget(static_cast<QWidget*>(object), QAccessible::Notification);
    return nullptr;
}

// A line as a notification carries it: on one line, with no control
// characters (a space stands in for one) and none of the characters that
// steer the direction of text (a peer's, or the window's isolates), which a
// reader either speaks or stumbles on.
QString spoken(QStringView line)
{
    QString out;
    out.reserve(line.size());
    for (QChar c : line) {
        switch (c.unicode()) {
        case 0x200E: case 0x200F: case 0x061C:
        case 0x202A: case 0x202B: case 0x202C: case 0x202D: case 0x202E:
        case 0x2066: case 0x2067: case 0x2068: case 0x2069:
            continue;
        case 0x2028: case 0x2029:
            out += u' ';
            continue;
        default:
            out += c.category() == QChar::Other_Control ? QChar(u' ') : c;
        }
    }
    return out;
}

// Between the lines of one notification: a pause for the reader, not a break.
const QString kBetweenLines = QStringLiteral("; ");

} // namespace

Announcer::Announcer(QWidget* parent)
    : QWidget(parent)
{
    installAccessibleFactory(notificationRole);
    setObjectName(QStringLiteral("Announcer"));
    setFocusPolicy(Qt::NoFocus);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    // Shown, so a screen reader takes it as showing, but it takes no room.
    setGeometry(0, 0, 1, 1);
    m_gather.setSingleShot(true);
    m_gather.setInterval(kGatherMs);
    connect(&m_gather, &QTimer::timeout, this, &Announcer::flush);
}

void Announcer::announce(const QString& text)
{
    const QString line = spoken(text);
    qsizetype room = kMostChars - m_pending.size();
    if (room > 0 && !m_pending.isEmpty()) {
        m_pending += kBetweenLines;
        room -= kBetweenLines.size();
    }
    if (room > 0) {
        QStringView part = QStringView(line).first(qMin(line.size(), room));
        if (part.size() < line.size() && part.size() > 0 && part.back().isHighSurrogate())
            part.chop(1);
        m_pending += part;
    }
    if (line.size() > room)
        m_droppedChars += line.size() - qMax<qsizetype>(room, 0);
    if (!m_gather.isActive())
        m_gather.start();
}

void Announcer::flush()
{
    QString text = m_pending;
    if (m_droppedChars > 0)
        text += QChar(0x2026);
    m_pending.clear();
    m_droppedChars = 0;
    // Hidden and shown again, so each notification is news to the reader.
    hide();
    setAccessibleName(text);
    show();
    emit announced(text);
}
