#pragma once

#include <QColor>
#include <QObject>
#include <QWidget>
#include <array>
#include <optional>

// A Windows colour reference: red + 256 * green + 65536 * blue.
QColor colourFromRef(qint32 ref);
qint32 refFromColour(const QColor& colour);

// The sixteen palette colours as colour references, by swatch index.
inline constexpr std::array<qint32, 16> kPaletteRefs = {
    16777215, 0,        12632256, 8421504, 128,   255,     16512,   33023,
    32768,    65280,    32896,    65535,   8388736, 16711935, 8388608, 16711680,
};

// The swatches' colour names, by index, as a screen reader speaks them.
extern const std::array<const char*, 16> kPaletteNames;

// One colour swatch: a filled square that shows a sunken single border while
// it holds the current colour. Space or Enter picks it like a click.
class ColorSwatch : public QWidget {
    Q_OBJECT
public:
    ColorSwatch(qint32 colourRef, QWidget* parent);

    qint32 colourRef() const { return m_ref; }
    int borderStyle() const { return m_borderStyle; }
    void setBorderStyle(int style);

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    qint32 m_ref;
    int m_borderStyle = 0;
    bool m_pressed = false;
};

// The palette: sixteen swatches placed directly on the host window, indexed
// 0 to 15, and which of them holds the current colour (swatch 1 at first);
// that swatch shows border style 1, the others 0.
class Palette : public QObject {
    Q_OBJECT
public:
    explicit Palette(QWidget* host);

    int count() const { return int(m_swatches.size()); }
    QWidget* swatch(int i) const;
    // The swatch of the current colour, -1 for none.
    int current() const { return m_current; }
    void setCurrent(int i);
    // The current colour as a colour reference; none without a current swatch.
    std::optional<qint32> currentRef() const;
    int borderStyle(int i) const;
    // Style 1 makes swatch i the current one; 0 on the current one leaves none.
    void setBorderStyle(int i, int style);
    qint32 colourRef(int i) const;

signals:
    void clicked(int index);

private:
    std::array<ColorSwatch*, 16> m_swatches{};
    int m_current = -1;
};
