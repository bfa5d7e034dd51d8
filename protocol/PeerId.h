#pragma once

#include <QHashFunctions>
#include <QtGlobal>
#include <QString>
#include <compare>

namespace tolvane {

// Names one connection of the room: the member socket (to the host), or the
// host's connection slot k. It is what the queue sends to and charges to,
// and what a received line came from.
class PeerId {
public:
    // The member socket; Qt's variants and signals need a default.
    constexpr PeerId() = default;
    static constexpr PeerId member() { return PeerId(-1); }
    static constexpr PeerId slot(int k)
    {
        Q_ASSERT(k >= 0);
        return PeerId(k);
    }

    constexpr bool isMember() const { return m_key < 0; }
    constexpr bool isSlot() const { return m_key >= 0; }
    // The slot's index; only meaningful for a slot.
    constexpr int index() const { return m_key; }

    friend constexpr auto operator<=>(PeerId, PeerId) = default;
    friend size_t qHash(PeerId id, size_t seed = 0) noexcept { return qHash(id.m_key, seed); }
    // For messages and test output: "member" or "slot k".
    QString toString() const
    {
        return isMember() ? QStringLiteral("member") : QStringLiteral("slot %1").arg(m_key);
    }

private:
    explicit constexpr PeerId(int key) : m_key(key) {}
    int m_key = -1; // -1: the member socket, sorted before every slot
};

} // namespace tolvane
