#include "protocol/OutgoingQueue.h"

#include "protocol/NumberText.h"

namespace tolvane {

namespace {
const QString kCrLf = QStringLiteral("\r\n");
const QLatin1StringView kSlotPrefix("sckConnection");
} // namespace

OutgoingQueue::OutgoingQueue(Outlet& outlet, QObject* parent) : QObject(parent), m_outlet(outlet)
{
    connect(&m_timer, &Ticker::tick, this, &OutgoingQueue::onTick);
}

void OutgoingQueue::append(const QString& text, const QString& target)
{
    colSendData.append(text);
    colSendTarget.append(target);
    wake();
}

void OutgoingQueue::insertAtFront(const QString& text, const QString& target)
{
    if (colSendData.isEmpty()) {
        append(text, target);
        return;
    }
    colSendData.prepend(text);
    colSendTarget.prepend(target);
    wake();
}

void OutgoingQueue::clear()
{
    colSendData.clear();
    colSendTarget.clear();
}

void OutgoingQueue::dropTarget(const QString& target)
{
    // One pass that closes the gaps as it goes: removing the lines one by one
    // would move the rest of a long queue once for every line dropped.
    qsizetype kept = 0;
    for (qsizetype i = 0; i < colSendTarget.size(); ++i) {
        if (colSendTarget.at(i) == target)
            continue;
        if (kept != i) {
            colSendTarget[kept] = std::move(colSendTarget[i]);
            colSendData[kept] = std::move(colSendData[i]);
        }
        ++kept;
    }
    colSendTarget.resize(kept);
    colSendData.resize(kept);
}

void OutgoingQueue::wake()
{
    if (!colSendData.isEmpty() && !m_timer.isActive())
        m_timer.start();
}

void OutgoingQueue::onTick()
{
    if (!sendStep())
        m_timer.stop();
}

bool OutgoingQueue::sendStep()
{
    for (qsizetype i = 0; i < colSendTarget.size(); ++i) {
        const QString& t = colSendTarget.at(i);
        std::optional<int> to;
        if (m_outlet.isConnected(-1) && t == memberTarget()) {
            to = -1;
        } else if (t.startsWith(kSlotPrefix)) {
            // The digits between "sckConnection(" and the closing parenthesis.
            const auto k = parseNumber(QStringView(t).mid(14, t.size() - 15), IntWidth::Bits16);
            if (k && *k >= 0 && m_outlet.isConnected(*k))
                to = *k;
        }
        if (!to)
            continue;
        const QString text = colSendData.at(i);
        const QString target = t;
        colSendTarget.removeAt(i);
        colSendData.removeAt(i);
        m_outlet.send(*to, text + kCrLf);
        emit lineSent(target, text);
        return true;
    }
    return false;
}

} // namespace tolvane
