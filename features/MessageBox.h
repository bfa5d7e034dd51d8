#pragma once

#include <QPlainTextEdit>

// The chat text box: multi-line and editable, but Enter sends instead of
// breaking the line.
class MessageBox : public QPlainTextEdit {
    Q_OBJECT
public:
    explicit MessageBox(QWidget* parent = nullptr);

    // The typed text with CR LF line ends, as the chat line carries it; every
    // other character as typed.
    QString text() const;
    void setText(const QString& text);

signals:
    void enterPressed();
    // Esc: what is typed stops going to one person only (if it did).
    void escapePressed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
};
