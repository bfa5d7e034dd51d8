#include "features/ChatNotifier.h"

#include "features/AppTitle.h"
#include "protocol/LineFormat.h"

#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace tolvane {

namespace {

const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
const QString kInterface = QStringLiteral("org.freedesktop.Notifications");

QDBusMessage call(const QString& method)
{
    return QDBusMessage::createMethodCall(kService, kPath, kInterface, method);
}

// The first n characters of a peer's text (a character of two UTF-16 units
// counts once), with an ellipsis when there is more. The cut does not part a
// base character from the marks that follow it.
QString firstCharacters(QStringView text, qsizetype n)
{
    qsizetype at = 0;
    for (qsizetype count = 0; at < text.size() && count < n; ++count)
        at += (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate()) ? 2 : 1;
    if (at >= text.size())
        return text.toString();
    while (at > 0 && (text[at].isMark() || text[at].isLowSurrogate()))
        --at;
    return text.first(at).toString() + QChar(0x2026);
}

} // namespace

ChatNotifier::ChatNotifier(QObject* parent)
    : QObject(parent), m_bus(QString())
{
    m_due.setSingleShot(true);
    // A coarse timer may fire early, and one a second is a promise.
    m_due.setTimerType(Qt::PreciseTimer);
    connect(&m_due, &QTimer::timeout, this, &ChatNotifier::sendWhenDue);
}

ChatNotifier::~ChatNotifier()
{
    if (m_id != 0)
        close(m_id);
}

void ChatNotifier::useBus(const QDBusConnection& bus)
{
    m_bus = bus;
}

void ChatNotifier::lineArrived(const QString& name, const QString& text)
{
    if (m_active)
        return;
    if (alert)
        alert();

    m_lastName = nameOnOneLine(firstCharacters(name, kNameChars));
    m_lastText = firstCharacters(text, kTextChars);
    ++m_lines;
    if (!m_lastName.isEmpty() && !m_senders.contains(m_lastName)) {
        if (m_senders.size() < kNamedSenders)
            m_senders.append(m_lastName);
        else
            m_moreSenders = true;
    }
    m_unsent = true;
    sendWhenDue();
}

void ChatNotifier::setActive(bool active)
{
    m_active = active;
    if (active)
        withdraw();
}

void ChatNotifier::sendWhenDue()
{
    if (!m_unsent || m_waiting || m_active)
        return;
    if (!m_bus.isConnected()) {
        m_unsent = false;
        return;
    }
    if (m_lastCall.isValid()) {
        const qint64 left = kGapMs - m_lastCall.elapsed();
        if (left > 0) {
            if (!m_due.isActive())
                m_due.start(int(left));
            return;
        }
    }
    if (m_knowsCapabilities)
        send();
    else
        askCapabilities();
}

// Whether the service reads bodies as markup decides whether a body is escaped.
void ChatNotifier::askCapabilities()
{
    m_waiting = true;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call(QStringLiteral("GetCapabilities"))), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_waiting = false;
        const QDBusPendingReply<QStringList> reply = *w;
        if (reply.isError()) {
            // No service: these lines go untold, and the next line asks again,
            // a second from now at the earliest.
            m_unsent = false;
            m_lastCall.start();
            return;
        }
        m_knowsCapabilities = true;
        m_markup = reply.value().contains(QLatin1String("body-markup"));
        sendWhenDue();
    });
}

void ChatNotifier::send()
{
    QDBusMessage notify = call(QStringLiteral("Notify"));
    const QVariantMap hints{{QStringLiteral("desktop-entry"), QStringLiteral("tolvane")},
                            {QStringLiteral("category"), QStringLiteral("im.received")}};
    notify << appTitle() << m_id << QStringLiteral("tolvane") << summary() << body() << QStringList()
           << hints << qint32(-1);
    m_unsent = false;
    m_waiting = true;
    m_lastCall.start();
    const quint64 round = m_round;
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, round](QDBusPendingCallWatcher* w) {
        w->deleteLater();
        m_waiting = false;
        const QDBusPendingReply<uint> reply = *w;
        if (!reply.isError()) {
            if (round == m_round)
                m_id = reply.value();
            else
                close(reply.value()); // the window became active while it was on its way
        }
        sendWhenDue();
    });
}

void ChatNotifier::withdraw()
{
    m_due.stop();
    ++m_round;
    if (m_id != 0)
        close(m_id);
    m_id = 0;
    m_lines = 0;
    m_senders.clear();
    m_moreSenders = false;
    m_lastName.clear();
    m_lastText.clear();
    m_unsent = false;
}

void ChatNotifier::close(uint id)
{
    QDBusMessage closing = call(QStringLiteral("CloseNotification"));
    closing << id;
    // Nobody starts a notification service only to close something in it.
    closing.setAutoStartService(false);
    m_bus.send(closing);
}

QString ChatNotifier::summary() const
{
    if (m_lines == 1)
        return m_lastName.isEmpty() ? appTitle() : m_lastName;
    //: Between the senders' names in a notification's title: "Ann, Bob and Cy".
    const QString comma = tr(", ");
    //: Notification title; %1 is a list of names, and more people sent lines too.
    const QString andOthers = tr("%1 and others");
    //: Notification title; %1 is one name or a list of names, %2 the last name.
    const QString andLast = tr("%1 and %2");
    QString who;
    if (m_moreSenders)
        who = andOthers.arg(m_senders.join(comma));
    else if (m_senders.size() > 1)
        who = andLast.arg(m_senders.first(m_senders.size() - 1).join(comma), m_senders.last());
    else
        who = m_senders.value(0);
    if (who.isEmpty()) {
        //: Notification title: chat lines that came while the window was not looked at.
        return tr("%n new lines", "", m_lines);
    }
    //: Notification title; %1 names the senders.
    return tr("%n new lines from %1", "", m_lines).arg(who);
}

QString ChatNotifier::body() const
{
    QString shown = m_lastText;
    if (m_lines > 1 && !m_lastName.isEmpty())
        shown = m_lastName + QStringLiteral(": ") + shown;
    // The service would read tags and entities in a peer's text.
    return m_markup ? shown.toHtmlEscaped() : shown;
}

} // namespace tolvane
