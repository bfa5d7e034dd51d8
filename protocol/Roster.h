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
    void setRow(int i, const QString& text);
    // n rows of "[Open]" (none when n is 0 or less).
    void build(int n);
    void clear();
    QStringList rows() const { return m_model.stringList(); }

private:
    QStringListModel m_model;
};

} // namespace tolvane
