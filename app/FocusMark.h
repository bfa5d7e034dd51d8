#pragma once

#include <QPointer>
#include <QWidget>

// A ring around whichever control of the window has the keyboard focus: a
// white and a black line just outside the control, so it shows on the light
// and the dark end of the window's gradient alike, whatever the style draws.
// The ring follows its control wherever it goes while it has the focus: moved,
// resized, laid out anew, on a screen of another scale, in a maximised window.
class FocusMark : public QWidget {
    Q_OBJECT
public:
    explicit FocusMark(QWidget* window);

    // How far the ring lies outside the control, in pixels.
    static constexpr int kGap = 2;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void follow(QWidget* focused);
    void place();
    void watch(bool on);

    QPointer<QWidget> m_control;
    // The control and each widget it lies in, up to the window, whose moves
    // and resizes move the ring.
    QList<QPointer<QWidget>> m_watched;
};
