#include "features/MessageBox.h"

#include "features/Fonts.h"

#include <QKeyEvent>

MessageBox::MessageBox(QWidget* parent)
    : QPlainTextEdit(parent)
{
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setTabChangesFocus(true);
    setFont(windowFont(QStringLiteral("Tahoma"), 9.75));
}

QString MessageBox::text() const
{
    // The raw text: toPlainText() would turn a no-break space into a space and
    // a line separator into a break. Only the box's own paragraph breaks are
    // line breaks.
    return document()->toRawText().replace(QChar::ParagraphSeparator, QStringLiteral("\r\n"));
}

void MessageBox::setText(const QString& text)
{
    QString shown = text;
    shown.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    setPlainText(shown);
    moveCursor(QTextCursor::End);
}

void MessageBox::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        event->accept();
        emit enterPressed();
        return;
    }
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier)
        emit escapePressed();
    QPlainTextEdit::keyPressEvent(event);
}
