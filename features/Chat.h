#pragma once

#include "protocol/ShownText.h"

#include <QCoreApplication>
#include <QString>
#include <optional>

namespace tolvane {

class FeatureContext;

// Chat lines, private lines and name changes.
class Chat {
    Q_DECLARE_TR_FUNCTIONS(tolvane::Chat)
public:
    explicit Chat(FeatureContext& room) : m_room(room) {}

    // Send: one chat line per line of the text, each queued for the room and
    // shown in the own transcript at once. While a private line is being
    // written, the lines go to that one person instead, and the box is the
    // room's again after them. False when nothing went: the one they were
    // for has left (the status pane says so) and the private line stands.
    bool Send(const QString& text);
    // Enter in the name box.
    void NameEnter();

    // Whom the next lines are for, while not the whole room.
    struct WhisperTarget {
        qint32 number = 0; // as the room addresses private lines (0: the host)
        QString name;
    };
    void whisperTo(qint32 number, const QString& name) { m_whisper = WhisperTarget{number, name}; }
    void endWhisper() { m_whisper.reset(); }
    const std::optional<WhisperTarget>& whisper() const { return m_whisper; }

    // For the status pane: a private line to name did not reach them.
    static ShownText notDelivered(const QString& name);

private:
    bool sendWhisper(const QStringList& lines);

    FeatureContext& m_room;
    std::optional<WhisperTarget> m_whisper;
};

} // namespace tolvane
