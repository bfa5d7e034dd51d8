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

void Announcer::announce(const QString& line)
{
    const qsizetype room = kMostChars - m_pending.size();
    if (room > 0) {
        if (!m_pending.isEmpty())
            m_pending += u'\n';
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
