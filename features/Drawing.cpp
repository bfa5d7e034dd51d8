/*
 * Turns pointer input into line segments, each drawn on the local canvas and queued for the room
 * with the same coordinates and colour. A press stores the last point, and each drag step starts
 * there and then moves it on, so a press has to come before the drags of its stroke.
 */
#include "features/Drawing.h"

#include "features/FeatureContext.h"
#include "protocol/LineFormat.h"
#include "protocol/Tags.h"
#include "protocol/NumberText.h"

#include <algorithm>
#include <cmath>

namespace tolvane {

namespace {

// The last point holds 16-bit twips; a pointer dragged far outside the canvas
// is held at the edge of that range rather than overflowing it.
float clampToLastPoint(float v)
{
    // A NaN passes through std::clamp unchanged, and converting it to an integer later would be
    // undefined.
    if (std::isnan(v))
        return 0.0f;
    return std::clamp(v, -32768.0f, 32767.0f);
}

// Expects a clamped value, since 40000 would not fit. In the default rounding mode halves go to
// the even neighbour: 22.5 gives 22.
qint16 roundedTwips(float v)
{
    return qint16(std::nearbyint(v));
}

} // namespace

void Drawing::press(int /*button*/, int /*shift*/, float x, float y)
{
    FeatureContext& r = m_room;
    x = clampToLastPoint(x);
    y = clampToLastPoint(y);
    const QString sX = numericField(double(x));
    const QString sY = numericField(double(y));
    const QString colour = r.currentColour();
    r.drawSegment(x, y, x, y, parseNumber(colour, IntWidth::Bits32).value_or(0));
    iLastX = roundedTwips(x);
    iLastY = roundedTwips(y);
    r.queueForRoom(makeLine(TagId::Line, sX + sY + sX + sY + colour));
}

void Drawing::drag(int button, int /*shift*/, float x, float y)
{
    // Held buttons arrive added together, so left with right is 3 and draws nothing.
    if (button != LeftButton)
        return;
    FeatureContext& r = m_room;
    x = clampToLastPoint(x);
    y = clampToLastPoint(y);
    const QString s1 = numericField(qint64(iLastX));
    const QString s2 = numericField(qint64(iLastY));
    const QString s3 = numericField(double(x));
    const QString s4 = numericField(double(y));
    const QString colour = r.currentColour();
    r.drawSegment(iLastX, iLastY, x, y, parseNumber(colour, IntWidth::Bits32).value_or(0));
    r.queueForRoom(makeLine(TagId::Line, s1 + s2 + s3 + s4 + colour));
    iLastX = roundedTwips(x);
    iLastY = roundedTwips(y);
}

void Drawing::cmdClearDraw_Click()
{
    m_room.queueForRoom(makeLine(TagId::ClearDraw));
    m_room.clearCanvas();
}

} // namespace tolvane
