/*
 * Shows the colour swatches on the host window and tracks which one holds the current colour. A
 * mouse click, a key or a screen reader's press makes a swatch emit clicked(), and the palette
 * passes that on with the swatch's index. Neither step changes the selection: the receiver has to
 * call setCurrent(). The selection is held twice, as border style 1 on a swatch and as the
 * palette's index, and changes made through the palette keep the two in step. Painting and the
 * accessible state read only the border style.
 */
#include "features/Palette.h"

#include "features/Accessibility.h"

#include <QAccessibleWidget>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

// Screen reader names of the swatches; Palette::tr gives them in the user's language.
const std::array<const char*, 16> kPaletteNames = {
    QT_TRANSLATE_NOOP("Palette", "White"),      QT_TRANSLATE_NOOP("Palette", "Black"),
    QT_TRANSLATE_NOOP("Palette", "Light grey"), QT_TRANSLATE_NOOP("Palette", "Grey"),
    QT_TRANSLATE_NOOP("Palette", "Dark red"),   QT_TRANSLATE_NOOP("Palette", "Red"),
    QT_TRANSLATE_NOOP("Palette", "Brown"),      QT_TRANSLATE_NOOP("Palette", "Orange"),
    QT_TRANSLATE_NOOP("Palette", "Dark green"), QT_TRANSLATE_NOOP("Palette", "Green"),
    QT_TRANSLATE_NOOP("Palette", "Olive"),      QT_TRANSLATE_NOOP("Palette", "Yellow"),
    QT_TRANSLATE_NOOP("Palette", "Purple"),     QT_TRANSLATE_NOOP("Palette", "Magenta"),
    QT_TRANSLATE_NOOP("Palette", "Navy"),       QT_TRANSLATE_NOOP("Palette", "Blue"),
};

QColor colourFromRef(qint32 ref)
{
    // Unsigned, so the shifts bring in no sign bits; the top byte is ignored. 16512 is 0x4080: red
    // 128, green 64, blue 0.
    const auto v = quint32(ref);
    return QColor(int(v & 0xFF), int((v >> 8) & 0xFF), int((v >> 16) & 0xFF));
}

qint32 refFromColour(const QColor& colour)
{
    // Alpha has no place in a reference and is lost. Red 255, green 128, blue 0 gives 255 + 32768
    // = 33023.
    const QColor rgb = colour.toRgb();
    return qint32(rgb.red() + 256 * rgb.green() + 65536 * rgb.blue());
}

namespace {

// A swatch speaks as one of a group of radio buttons: its colour's name, and
// checked while it holds the current colour.
class SwatchAccessible : public QAccessibleWidget {
public:
    explicit SwatchAccessible(ColorSwatch* swatch)
        : QAccessibleWidget(swatch, QAccessible::RadioButton)
    {
        addControllingSignal(QStringLiteral("clicked()"));
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.checkable = true;
        s.checked = static_cast<ColorSwatch*>(widget())->borderStyle() == 1;
        return s;
    }

    QStringList actionNames() const override { return {pressAction()}; }

    void doAction(const QString& action) override
    {
        // Emits the swatch's own signal by name, so a reader's press takes the same path as a
        // mouse click.
        if (action == pressAction())
            QMetaObject::invokeMethod(widget(), "clicked");
    }
};

QAccessibleInterface* swatchAccessible(const QString& className, QObject* object)
{
    // Qt also asks with the names of base classes and for other objects; null leaves those to
    // other factories.
    if (className == QLatin1String("ColorSwatch") && object->isWidgetType())
        return new SwatchAccessible(static_cast<ColorSwatch*>(object));
    return nullptr;
}

} // namespace

ColorSwatch::ColorSwatch(qint32 colourRef, QWidget* parent)
    : QWidget(parent), m_ref(colourRef)
{
    installAccessibleFactory(swatchAccessible);
    setAttribute(Qt::WA_OpaquePaintEvent);
    // A tab stop like the other controls, but a click must not pull the focus
    // out of the message box.
    setFocusPolicy(Qt::TabFocus);
    setCursor(Qt::ArrowCursor);
}

void ColorSwatch::setBorderStyle(int style)
{
    // Palette::setCurrent() calls this on every swatch, so only those that really change repaint
    // and notify.
    if (style == m_borderStyle)
        return;
    m_borderStyle = style;
    update();
    // The event names which state changed, not its new value; a reader gets that from state(), so
    // m_borderStyle is set first.
    QAccessible::State checked;
    checked.checked = true;
    QAccessibleStateChangeEvent changed(this, checked);
    QAccessible::updateAccessibility(&changed);
}

void ColorSwatch::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, colourFromRef(m_ref));
    if (m_borderStyle != 1)
        return;
    // Sunken two-pixel edge: outer grey/white, inner black/light grey.
    const int l = r.left(), t = r.top(), rt = r.right(), b = r.bottom();
    // right() and bottom() are the last pixels inside, 24 for a 25 pixel swatch. The dark lines
    // stop short of the corners they share with the light ones.
    p.setPen(QColor(128, 128, 128));
    p.drawLine(l, t, rt - 1, t);
    p.drawLine(l, t, l, b - 1);
    p.setPen(QColor(255, 255, 255));
    p.drawLine(l, b, rt, b);
    p.drawLine(rt, t, rt, b);
    p.setPen(QColor(0, 0, 0));
    p.drawLine(l + 1, t + 1, rt - 2, t + 1);
    p.drawLine(l + 1, t + 1, l + 1, b - 2);
    p.setPen(QColor(192, 192, 192));
    p.drawLine(l + 1, b - 1, rt - 1, b - 1);
    p.drawLine(rt - 1, t + 1, rt - 1, b - 1);
}

void ColorSwatch::keyPressEvent(QKeyEvent* event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        // A held key picks once; its repeats are swallowed here.
        if (!event->isAutoRepeat())
            emit clicked();
        break;
    default:
        QWidget::keyPressEvent(event);
    }
}

void ColorSwatch::mousePressEvent(QMouseEvent* event)
{
    // Pressing another button while the left one is held cancels the click.
    m_pressed = event->button() == Qt::LeftButton;
}

void ColorSwatch::mouseReleaseEvent(QMouseEvent* event)
{
    // A click is a left press and release over the same swatch.
    const bool click = m_pressed && event->button() == Qt::LeftButton
        && rect().contains(event->position().toPoint());
    m_pressed = false;
    if (click)
        emit clicked();
}

namespace {

// Places, colours and names are matched by index alone, so their tables must keep the same order.
struct SwatchPlace {
    int left;
    int top;
};

// Twips, by swatch index.
constexpr std::array<SwatchPlace, 16> kPlaces = {{
    {6720, 3720}, {6720, 4080}, {7080, 3720}, {7080, 4080},
    {7440, 4080}, {7440, 3720}, {7800, 4080}, {7800, 3720},
    {8520, 4080}, {8520, 3720}, {8160, 4080}, {8160, 3720},
    {9240, 4080}, {9240, 3720}, {8880, 4080}, {8880, 3720},
}};

// This is 25 pixels, but places are 360 twips (24 pixels) apart, so neighbours overlap by one
// pixel.
constexpr int kSwatchTwips = 375;

} // namespace

Palette::Palette(QWidget* host)
    : QObject(host)
{
    for (int i = 0; i < count(); ++i) {
        auto* s = new ColorSwatch(kPaletteRefs[size_t(i)], host);
        s->setObjectName(QStringLiteral("picSelColor(%1)").arg(i));
        s->setAccessibleName(tr(kPaletteNames[size_t(i)]));
        const auto place = kPlaces[size_t(i)];
        s->setGeometry(qRound(place.left / 15.0), qRound(place.top / 15.0),
                       qRound(kSwatchTwips / 15.0), qRound(kSwatchTwips / 15.0));
        connect(s, &ColorSwatch::clicked, this, [this, i] { emit clicked(i); });
        m_swatches[size_t(i)] = s;
    }
    // Needs all swatches in place, as it goes through every pointer.
    setCurrent(1);
}

void Palette::setCurrent(int i)
{
    // An index out of range, such as 16, matches no swatch: all borders are cleared and no colour
    // is current.
    for (int k = 0; k < count(); ++k)
        m_swatches[size_t(k)]->setBorderStyle(k == i ? 1 : 0);
    m_current = i >= 0 && i < count() ? i : -1;
}

std::optional<qint32> Palette::currentRef() const
{
    if (m_current < 0)
        return std::nullopt;
    return colourRef(m_current);
}

QWidget* Palette::swatch(int i) const
{
    // A negative index turns into a huge one, so at() throws std::out_of_range for it too.
    return m_swatches.at(size_t(i));
}

int Palette::borderStyle(int i) const
{
    return m_swatches.at(size_t(i))->borderStyle();
}

void Palette::setBorderStyle(int i, int style)
{
    // With swatch 1 current, style 1 on swatch 5 moves the selection there and clears swatch 1.
    m_swatches.at(size_t(i))->setBorderStyle(style);
    if (style == 1)
        setCurrent(i);
    else if (i == m_current)
        m_current = -1;
}

qint32 Palette::colourRef(int i) const
{
    return m_swatches.at(size_t(i))->colourRef();
}
