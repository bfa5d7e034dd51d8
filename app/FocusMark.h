#pragma once

#include <QWidget>

// A ring around whichever control of the window has the keyboard focus: a
// white and a black line just outside the control, so it shows on the light
// and the dark end of the window's gradient alike, whatever the style draws.
class FocusMark : public QWidget {
    Q_OBJECT
public:
    explicit FocusMark(QWidget* window);

    // How far the ring lies outside the control, in pixels.
    static constexpr int kGap = 2;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void follow(QWidget* focused);
};
