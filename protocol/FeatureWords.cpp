#include "protocol/FeatureWords.h"

namespace tolvane {

const QStringList& ownFeatureWords()
{
    static const QStringList words{feature::kWhisper};
    return words;
}

QString ownFeaturesPayload()
{
    return ownFeatureWords().join(u' ');
}

QStringList knownFeatureWords(QStringView payload)
{
    // In this copy's order, each once, whatever order they came in.
    QStringList out;
    for (const QString& own : ownFeatureWords()) {
        for (const QStringView word : payload.tokenize(u' ', Qt::SkipEmptyParts)) {
            if (word == own) {
                out.append(own);
                break;
            }
        }
    }
    return out;
}

} // namespace tolvane
