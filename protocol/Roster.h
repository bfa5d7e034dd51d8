#pragma once

#include <QObject>
#include <QStringListModel>

namespace tolvane {

// The roster `lstConnections`: row i stands for slot i of the host and holds a
// chat name or "[Open]". Rows are only built whole, overwritten by index and
// emptied whole. The model feeds the list view directly.
class Roster : public QObject {
    Q_OBJECT
public:
    static inline const QString kOpen = QStringLiteral("[Open]");

    explicit Roster(QObject* parent = nullptr);

    QStringListModel* model() { return &m_model; }

    int count() const { return m_model.rowCount(); }
    bool hasRow(int i) const { return i >= 0 && i < count(); }
    QString row(int i) const;
    // Whether row i is one the host marks as free (no member in it).
    bool isOpen(int row) const { return hasRow(row) && this->row(row) == kOpen; }
    void setRow(int i, const QString& text);
    // n rows of "[Open]" (none when n is 0 or less).
    void build(int n);
    void clear();
    QStringList rows() const { return m_model.stringList(); }

    // Row i as the host sends it: "[People] " + i as a numeric field + the row.
    // Made once per text of the row, so the lines queued for every newcomer
    // and every member share one text instead of each holding a copy.
    QString peopleLine(int i) const;

private:
    QStringListModel m_model;
    // By row; a null text until made, and again whenever its row changes.
    mutable QStringList m_peopleLines;
};

} // namespace tolvane
