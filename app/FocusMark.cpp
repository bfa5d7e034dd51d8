/*
 * Keeps one overlay, a child of the window, around the focused control. A focus change runs
 * follow(), which moves the event filters to the new control and its ancestors and then calls
 * place(). Later geometry or visibility events on those widgets reach place() through the filter.
 */
#include "app/FocusMark.h"

#include <QApplication>
#include <QEvent>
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
    if (focused && (focused == window || focused->window() != window))
        focused = nullptr;
    // watch(true) only appends, so without this the widgets left behind would stay filtered and
    // listed.
    watch(false);
    m_control = focused;
    watch(true);
    place();
}

void FocusMark::watch(bool on)
{
    if (!on) {
        for (const QPointer<QWidget>& w : std::as_const(m_watched)) {
            if (w)
                w->removeEventFilter(this);
        }
        m_watched.clear();
        return;
    }
    for (QWidget* w = m_control; w; w = w->parentWidget()) {
        w->installEventFilter(this);
        m_watched.append(w);
        if (w->isWindow())
            break;
    }
}

bool FocusMark::eventFilter(QObject*, QEvent* event)
{
    switch (event->type()) {
    case QEvent::Move:
    case QEvent::Resize:
    case QEvent::Show:
    case QEvent::Hide:
    case QEvent::ParentChange:
    case QEvent::LayoutRequest:
    case QEvent::ScreenChangeInternal:
    case QEvent::WindowStateChange:
        place();
        break;
    default:
        break;
    }
    return false;
}

void FocusMark::place()
{
    QWidget* window = parentWidget();
    // mapTo() below needs the window to be an ancestor of the control, which a reparenting can
    // end.
    if (!m_control || !m_control->isVisibleTo(window) || m_control->window() != window) {
        hide();
        return;
    }
    const QRect control(m_control->mapTo(window, QPoint(0, 0)), m_control->size());
    // A 100 by 30 control at (10, 20) gets a 104 by 34 ring at (8, 18).
    setGeometry(control.adjusted(-kGap, -kGap, kGap, kGap));
    raise();
    show();
    update();
}

void FocusMark::paintEvent(QPaintEvent*)
{
    // Filled, not stroked: a pen of one pixel is centred on the rectangle's
    // edge, and on a scaled screen half of it would fall outside the ring.
    QPainter p(this);
    const QRect outer = rect();
    const QRect middle = outer.adjusted(1, 1, -1, -1);
    const QRect inner = middle.adjusted(1, 1, -1, -1);
    const auto frame = [&p](const QRect& out, const QRect& in, const QColor& colour) {
        // The clip leaves a frame one pixel wide. Two frames use up kGap, so inner is the
        // control's own area and stays unpainted.
        p.setClipRegion(QRegion(out).subtracted(QRegion(in)));
        p.fillRect(out, colour);
    };
    frame(outer, middle, Qt::white);
    frame(middle, inner, Qt::black);
}
