#pragma once

#include <QString>
#include <QStringList>
#include <QStringView>

namespace tolvane {

// What a copy can do beyond the base protocol, as the words of its
// "[Features]" line. A word names one feature; a copy ignores the words it
// does not know, so later features only add words.
namespace feature {
// Private lines to one person ("[Whisper]").
inline const QString kWhisper = QStringLiteral("whisper");
} // namespace feature

// The words this copy speaks, in the order it sends them.
const QStringList& ownFeatureWords();

// The payload of this copy's own "[Features]" line.
QString ownFeaturesPayload();

// Of a received list of words: the ones this copy speaks itself, each once,
// in this copy's order. What a peer may say is bounded by that: anything
// else, however long, is read past and kept nowhere.
QStringList knownFeatureWords(QStringView payload);

} // namespace tolvane
