#pragma once

#include <QImage>
#include <QSize>
#include <QString>
#include <QStringView>

namespace tolvane {

// The board as it travels in a "[Board]" line: its logical size, one pixel per
// 15 twips of the 3615 x 2895 twip canvas, whatever the screen's scale.
inline constexpr QSize kBoardSize(241, 193);

// The payload of a "[Board]" line: the picture as a PNG, base64 with padding.
// A picture of another size is cut or padded with white to the board's size.
// Up to 256 colours go as a palette image, losslessly.
QString boardPayload(const QImage& picture);

// The picture a "[Board]" payload carries, in Format_RGB32 (transparent parts
// on white). A null image when the payload is not padded base64, not a PNG, or
// not exactly the board's size; the PNG's declared size is checked before any
// of it is decoded, and its pixel data are inflated no further than a picture
// of that size and format needs: more, or less, and it is dropped.
QImage boardFromPayload(QStringView payload);

// The "[Board]" line of the board as it is, made again only once the picture
// has changed: a flood of joins costs one encoding, and the newcomers' queued
// lines share one text. A QImage's cacheKey() changes whenever its pixels are
// altered (drawn on, filled, replaced), so no change can be missed.
class BoardLineCache {
public:
    QString line(const QImage& picture);

private:
    qint64 m_key = 0;
    QString m_line;
};

} // namespace tolvane
