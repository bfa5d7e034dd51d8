#include "protocol/Roster.h"

namespace tolvane {

Roster::Roster(QObject* parent) : QObject(parent) {}

QString Roster::row(int i) const
{
    return hasRow(i) ? m_model.index(i).data().toString() : QString();
}

void Roster::setRow(int i, const QString& text)
{
    if (hasRow(i))
        m_model.setData(m_model.index(i), text);
}

void Roster::build(int n)
{
    m_model.setStringList(n > 0 ? QStringList(n, kOpen) : QStringList());
}

void Roster::clear()
{
    m_model.setStringList({});
}

} // namespace tolvane
