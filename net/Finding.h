#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QHostAddress>
#include <QList>
#include <QString>
#include <array>
#include <optional>

namespace tolvane::finding {

// An idle copy asks with one UDP datagram; every hosting copy that hears it
// answers the sender with one datagram naming its room:
//   "[Who Hosts]" CR LF            the question
//   "[Room] " name CR LF           the answer, UTF-8
//   "[Private Room] " name CR LF   the answer of a room with a password
// Both go to and come from the room's first port. Copies that do not know
// them simply never answer.
inline constexpr QByteArrayView kQuestion = "[Who Hosts]\r\n";
inline constexpr int kMaxNameCharacters = 100;
// The longest answer: the tag, a name of 100 four-byte characters, CR LF.
inline constexpr qsizetype kMaxAnswerBytes = 15 + 4 * kMaxNameCharacters + 2;
// Datagrams from ports below this come from system services; answering one
// could set two services talking to each other for ever.
inline constexpr quint16 kLowestAskingPort = 1024;

QByteArray question();
// The answer for the room's name: line breaks become blanks, and the name is
// cut to its first 100 characters (never inside a character).
QByteArray answer(const QString& name, bool isPrivate = false);
// The name a well-formed answer carries, in the same form; nothing for
// anything else. isPrivate, when given, tells which of the two answers it was.
std::optional<QString> answerName(QByteArrayView datagram, bool* isPrivate = nullptr);

// A name on one line: CR LF, CR, LF and the Unicode line and paragraph
// separators each become one blank.
QString withoutLineBreaks(QString name);
// The first n characters, a surrogate pair counting as one.
QString firstCharacters(const QString& text, int n);

// Whether an answer to this sender goes to one copy only: not to a broadcast
// address (255.255.255.255 or one of the given ones, this machine's networks'),
// not to a multicast group and not to 0.0.0.0/8. A question whose source
// address was forged to a broadcast address would otherwise make the host
// broadcast its answer to the whole network.
bool isUnicastSender(const QHostAddress& sender, const QList<QHostAddress>& localBroadcasts);

// Which questions a hosting copy answers: exactly the question, from a unicast
// sender (isUnicastSender) on a port of 1024 or above, and at most 20 in any
// second, whoever asks.
class AnswerRules {
public:
    static constexpr int kAnswersPerSecond = 20;

    // The broadcast addresses of this machine's networks, as the sender check
    // takes them.
    void setLocalBroadcasts(QList<QHostAddress> addresses) { m_broadcasts = std::move(addresses); }

    // True when this datagram gets an answer at nowMs (a steady clock in
    // milliseconds); an answer given counts against the bound.
    bool take(QByteArrayView datagram, const QHostAddress& sender, quint16 senderPort, qint64 nowMs);

private:
    QList<QHostAddress> m_broadcasts;
    std::array<qint64, kAnswersPerSecond> m_times{}; // when the last answers went, a ring
    int m_next = 0;                                  // the oldest once the ring is full
    int m_used = 0;
};

} // namespace tolvane::finding
