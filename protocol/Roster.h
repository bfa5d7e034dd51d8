#pragma once

#include <QObject>
#include <QStringListModel>

namespace tolvane {

// The roster `lstConnections`: row i stands for slot i of the host and holds a
// chat name, or "[Open]" while no member sits in it. Whether one does is kept
// apart from the text, which is only what is shown and sent: a member may
// call itself "[Open]". Rows are only built whole, overwritten by index and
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
    // A member sits in row i under this name.
    void setRow(int i, const QString& text);
    // Nobody sits in row i any more: it reads "[Open]".
    void openRow(int i);
    // Row i exists and no member sits in it: the host marks it as free.
    bool isOpen(int row) const;
    // A row as the host sent it: "[Open]" is an empty row.
    void setRowFromHost(int i, const QString& text);
    // n rows of "[Open]" (none when n is 0 or less).
    void build(int n);
    void clear();
    QStringList rows() const { return m_model.stringList(); }

    // Row i as the host sends it: "[People] " + i as a numeric field + the row.
    // Made once per text of the row, so the lines queued for every newcomer
    // and every member share one text instead of each holding a copy.
    QString peopleLine(int i) const;

    // What the member in row i can do beyond the base protocol, as it told
    // (on the host) or as the host told (on a member), and the number its
    // private lines are addressed by; a row opened or built anew has none.
    void setFeatures(int i, qint32 number, const QStringList& words);
    bool hasFeatures(int i) const { return hasRow(i) && i < m_features.size() && m_features[i].number > 0; }
    bool speaks(int i, QStringView word) const;
    // 0 when the row has no features.
    qint32 number(int i) const { return hasFeatures(i) ? m_features[i].number : 0; }
    const QStringList& featureWords(int i) const;
    // The row a member with that number sits in, or -1.
    int rowOfNumber(qint32 number) const;

private:
    struct Features {
        qint32 number = 0;
        QStringList words;
    };
    QList<Features> m_features; // by row
    QStringListModel m_model;
    QList<bool> m_seated; // by row: a member sits in it
    // By row; a null text until made, and again whenever its row changes.
    mutable QStringList m_peopleLines;
};

} // namespace tolvane
