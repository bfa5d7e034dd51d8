/*
 * Writes and parses the datagrams by which rooms are found, and decides which questions earn an
 * answer. answer() and answerName() share the tags, line end and name limit, so both ends agree on
 * the form. take() tests a question's text, port and sender before the rate, so one rejected there
 * uses up none of it.
 */
#include "net/Finding.h"

#include "protocol/LineFormat.h"

#include <algorithm>

namespace tolvane::finding {

namespace {
constexpr QByteArrayView kAnswerTag = "[Room] ";
constexpr QByteArrayView kPrivateAnswerTag = "[Private Room] ";
constexpr QByteArrayView kLineEnd = "\r\n";
} // namespace

QByteArray question() { return kQuestion.toByteArray(); }

QString withoutLineBreaks(QString name)
{
    // The same rule as for a name that goes into any line on the wire.
    return nameOnOneLine(std::move(name));
}

// A surrogate pair adds 2 to end but 1 to count: for "a", an emoji, "b" and n = 2, end is 3. A
// lone surrogate counts as one.
QString firstCharacters(const QString& text, int n)
{
    qsizetype end = 0;
    for (int count = 0; count < n && end < text.size(); ++count) {
        const bool pair = text.at(end).isHighSurrogate() && end + 1 < text.size()
            && text.at(end + 1).isLowSurrogate();
        end += pair ? 2 : 1;
    }
    return text.left(end);
}

QByteArray answer(const QString& name, bool isPrivate)
{
    QByteArray out = (isPrivate ? kPrivateAnswerTag : kAnswerTag).toByteArray();
    out += firstCharacters(withoutLineBreaks(name), kMaxNameCharacters).toUtf8();
    out += kLineEnd;
    return out;
}

std::optional<QString> answerName(QByteArrayView datagram, bool* isPrivate)
{
    const bool privateRoom = datagram.startsWith(kPrivateAnswerTag);
    const QByteArrayView tag = privateRoom ? kPrivateAnswerTag : kAnswerTag;
    if (datagram.size() > kMaxAnswerBytes || datagram.size() < tag.size() + kLineEnd.size()
        || !datagram.startsWith(tag) || !datagram.endsWith(kLineEnd))
        return std::nullopt;
    if (isPrivate)
        *isPrivate = privateRoom;
    // The size check above keeps this length from going negative; a bare tag and line end give an
    // empty name.
    const QByteArrayView name = datagram.sliced(tag.size(), datagram.size() - tag.size() - kLineEnd.size());
    // One line: a CR or LF inside is not an answer this program gives.
    if (name.contains('\r') || name.contains('\n'))
        return std::nullopt;
    return firstCharacters(withoutLineBreaks(QString::fromUtf8(name)), kMaxNameCharacters);
}

bool isUnicastSender(const QHostAddress& sender, const QList<QHostAddress>& localBroadcasts)
{
    bool isIPv4 = false;
    const quint32 v4 = sender.toIPv4Address(&isIPv4); // IPv4-mapped IPv6 included
    if (!isIPv4)
        return !sender.isNull() && !sender.isMulticast() && sender != QHostAddress(QHostAddress::AnyIPv6);
    // Rebuilt from the number so that an IPv4-mapped sender compares equal to a plain IPv4 entry
    // in the list.
    const QHostAddress address(v4);
    if ((v4 >> 24) == 0 || address.isBroadcast() || address.isMulticast())
        return false;
    return !localBroadcasts.contains(address);
}

bool AnswerRules::take(QByteArrayView datagram, const QHostAddress& sender, quint16 senderPort,
                       qint64 nowMs)
{
    if (datagram != kQuestion || senderPort < kLowestAskingPort || !isUnicastSender(sender, m_broadcasts))
        return false;
    // Once the ring is full, m_next is the answer 20 back: if that went at 0 ms, a question at 999
    // is refused and one at 1000 taken. Refusals are not recorded, so they never lengthen the
    // wait.
    if (m_used == kAnswersPerSecond && nowMs - m_times[size_t(m_next)] < 1000)
        return false;
    m_times[size_t(m_next)] = nowMs;
    m_next = (m_next + 1) % kAnswersPerSecond;
    m_used = std::min(m_used + 1, kAnswersPerSecond);
    return true;
}

} // namespace tolvane::finding
