#include "app/FocusMark.h"

#include <QApplication>
#include <QPainter>

FocusMark::FocusMark(QWidget* window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("focusMark"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    hide();
    connect(qApp, &QApplication::focusChanged, this,
            [this](QWidget*, QWidget* now) { follow(now); });
}

void FocusMark::follow(QWidget* focused)
{
    QWidget* window = parentWidget();
    if (!focused || focused == window || focused->window() != window) {
        hide();
        return;
    }
    const QRect control(focused->mapTo(window, QPoint(0, 0)), focused->size());
    setGeometry(control.adjusted(-kGap, -kGap, kGap, kGap));
    raise();
    show();
}

void FocusMark::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setPen(Qt::white);
    p.drawRect(rect().adjusted(0, 0, -1, -1));
    p.setPen(Qt::black);
    p.drawRect(rect().adjusted(1, 1, -2, -2));
}
