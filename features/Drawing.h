#pragma once

#include <QtGlobal>

namespace tolvane {

class FeatureContext;

// Freehand drawing on the shared canvas: every press and every drag step with
// the left button alone is one segment, drawn at once and sent to the room.
// Positions are twips relative to the canvas.
class Drawing {
public:
    enum Button { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

    explicit Drawing(FeatureContext& room) : m_room(room) {}

    void press(int button, int shift, float x, float y);
    void drag(int button, int shift, float x, float y);
    void cmdClearDraw_Click();

    qint16 iLastX = 0;
    qint16 iLastY = 0;

private:
    FeatureContext& m_room;
};

} // namespace tolvane
