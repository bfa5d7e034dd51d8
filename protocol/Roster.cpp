/*
 * Keeps the rows as text in an item model, beside lists that hold, by row, whether it is seated,
 * its features and its finished People line. Row changes go through the model, whose signals drop
 * the People lines they affect; peopleLine() builds them again on demand. The side lists may be
 * shorter than the model, so writers resize them first and readers check their length.
 */
#include "protocol/Roster.h"

#include "protocol/LineFormat.h"
#include "protocol/Tags.h"

namespace tolvane {

Roster::Roster(QObject* parent) : QObject(parent)
{
    // Every change of the rows passes through the model, whoever makes it.
    connect(&m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& first, const QModelIndex& last) {
                // A null string marks a line to build again: with three lines cached, setRow(1)
                // with a new text blanks entry 1 only. The cache may be empty here, hence the
                // second bound.
                for (int i = first.row(); i <= last.row() && i < m_peopleLines.size(); ++i)
                    m_peopleLines[i] = QString();
            });
    const auto forgetAll = [this] { m_peopleLines.clear(); };
    connect(&m_model, &QAbstractItemModel::modelReset, this, forgetAll);
    connect(&m_model, &QAbstractItemModel::rowsInserted, this, forgetAll);
    connect(&m_model, &QAbstractItemModel::rowsRemoved, this, forgetAll);
    connect(&m_model, &QAbstractItemModel::rowsMoved, this, forgetAll);
    connect(&m_model, &QAbstractItemModel::layoutChanged, this, forgetAll);
}

QString Roster::row(int i) const
{
    return hasRow(i) ? m_model.index(i).data().toString() : QString();
}

void Roster::setRow(int i, const QString& text)
{
    if (!hasRow(i))
        return;
    // The seat is marked before setData(), because directly connected slots run inside that call
    // and must already find the row taken.
    m_seated.resize(count());
    m_seated[i] = true;
    m_model.setData(m_model.index(i), text);
}

void Roster::openRow(int i)
{
    if (!hasRow(i))
        return;
    m_seated.resize(count());
    m_seated[i] = false;
    if (i < m_features.size())
        m_features[i] = {};
    m_model.setData(m_model.index(i), kOpen);
}

bool Roster::isOpen(int row) const
{
    return hasRow(row) && !(row < m_seated.size() && m_seated[row]);
}

void Roster::setRowFromHost(int i, const QString& text)
{
    // setRow() marks a row seated whatever its text, so the open text has to go through openRow().
    if (text == kOpen)
        openRow(i);
    else
        setRow(i, text);
}

void Roster::build(int n)
{
    m_seated = QList<bool>(qMax(n, 0), false);
    m_features.clear();
    m_model.setStringList(n > 0 ? QStringList(n, kOpen) : QStringList());
}

void Roster::clear()
{
    m_seated.clear();
    m_features.clear();
    m_model.setStringList({});
}

QString Roster::peopleLine(int i) const
{
    if (!hasRow(i))
        return makeLine(TagId::People, numericField(qint64(i)));
    if (m_peopleLines.size() != count())
        m_peopleLines = QStringList(count(), QString());
    QString& line = m_peopleLines[i];
    if (line.isNull())
        line = makeLine(TagId::People, numericField(qint64(i)) + row(i));
    return line;
}

void Roster::setFeatures(int i, qint32 number, const QStringList& words)
{
    if (!hasRow(i) || number <= 0)
        return;
    m_features.resize(count());
    m_features[i] = {number, words};
}

bool Roster::speaks(int i, QStringView word) const
{
    return hasFeatures(i) && m_features[i].words.contains(word);
}

const QStringList& Roster::featureWords(int i) const
{
    static const QStringList none;
    return hasFeatures(i) ? m_features[i].words : none;
}

int Roster::rowOfNumber(qint32 number) const
{
    if (number <= 0)
        return -1;
    // An open row is passed over even if its number matches; among duplicates the lowest row wins.
    for (int i = 0; i < count() && i < m_features.size(); ++i) {
        if (m_features[i].number == number && !isOpen(i))
            return i;
    }
    return -1;
}

} // namespace tolvane
