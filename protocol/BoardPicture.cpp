#include "protocol/BoardPicture.h"

#include "protocol/Tags.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

namespace tolvane {

namespace {

constexpr QByteArrayView kPngSignature("\x89PNG\r\n\x1a\n", 8);
// zlib level 1 (the PNG writer's quality maps 80 to it): a board of noise in
// 16 colours still fits in about 26 KB, made in well under a millisecond; the
// writer's default level takes tens of milliseconds for a few percent less.
constexpr int kPngQuality = 80;

QImage onWhite(const QImage& picture)
{
    QImage board(kBoardSize, QImage::Format_RGB32);
    board.fill(Qt::white);
    QPainter p(&board);
    p.drawImage(0, 0, picture);
    return board;
}

// The board as a palette image when it has at most 256 colours, else as it is.
// Qt's own conversion to a palette matches each pixel to the nearest colour
// of the table, a search per pixel; here every colour is in the table, so a
// pixel's index is found once per run of equal pixels.
QImage withPalette(const QImage& board)
{
    QImage indexed(board.size(), QImage::Format_Indexed8);
    QList<QRgb> table;
    for (int y = 0; y < board.height(); ++y) {
        const auto* from = reinterpret_cast<const QRgb*>(board.constScanLine(y));
        uchar* to = indexed.scanLine(y);
        QRgb last = 0;
        int lastIndex = -1;
        for (int x = 0; x < board.width(); ++x) {
            const QRgb c = from[x] | 0xff000000u;
            if (c != last || lastIndex < 0) {
                lastIndex = int(table.indexOf(c));
                if (lastIndex < 0) {
                    if (table.size() == 256)
                        return board;
                    table.append(c);
                    lastIndex = int(table.size() - 1);
                }
                last = c;
            }
            to[x] = uchar(lastIndex);
        }
    }
    indexed.setColorTable(table);
    return indexed;
}

// The PNG's signature and the chunks its pixels are made of, without the
// ancillary ones: Qt's reader would inflate compressed text and colour profile
// chunks before the image, with no bound that Qt lets us set. Empty when the
// chunks do not hold together or the header does not declare the board's size.
QByteArray pixelChunks(const QByteArray& png)
{
    if (!png.startsWith(kPngSignature))
        return {};
    QByteArray out(kPngSignature.data(), kPngSignature.size());
    qsizetype at = kPngSignature.size();
    bool first = true;
    while (png.size() - at >= 12) {
        const char* chunk = png.constData() + at;
        const quint32 length = qFromBigEndian<quint32>(chunk);
        if (length > quint64(png.size() - at - 12))
            return {};
        const QByteArrayView type(chunk + 4, 4);
        if (first) {
            if (type != "IHDR" || length != 13
                || qFromBigEndian<quint32>(chunk + 8) != quint32(kBoardSize.width())
                || qFromBigEndian<quint32>(chunk + 12) != quint32(kBoardSize.height()))
                return {};
            first = false;
        }
        const bool critical = (type[0] & 0x20) == 0;
        if (critical || type == "tRNS")
            out.append(chunk, 12 + qsizetype(length));
        at += 12 + qsizetype(length);
        if (type == "IEND")
            return out;
    }
    return {};
}

} // namespace

QString boardPayload(const QImage& picture)
{
    const QImage board = picture.size() == kBoardSize && picture.format() == QImage::Format_RGB32
        ? picture
        : onWhite(picture);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "png");
    writer.setQuality(kPngQuality);
    writer.write(withPalette(board));
    return QString::fromLatin1(png.toBase64());
}

QImage boardFromPayload(QStringView payload)
{
    if (payload.size() % 4 != 0)
        return {};
    const auto decoded = QByteArray::fromBase64Encoding(
        payload.toLatin1(), QByteArray::Base64Encoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return {};
    QByteArray png = pixelChunks(decoded.decoded);
    if (png.isEmpty())
        return {};
    QBuffer buffer(&png);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer, "png");
    reader.setAutoDetectImageFormat(false);
    reader.setAllocationLimit(1); // MiB: the board at 16 bits a channel is 0.4 MiB
    if (reader.size() != kBoardSize)
        return {};
    QImage image;
    if (!reader.read(&image) || image.size() != kBoardSize)
        return {};
    if (image.hasAlphaChannel())
        return onWhite(image);
    return image.convertToFormat(QImage::Format_RGB32);
}

QString BoardLineCache::line(const QImage& picture)
{
    const qint64 key = picture.cacheKey();
    if (key == 0 || key != m_key) {
        m_line = makeLine(TagId::Board, boardPayload(picture));
        m_key = key;
    }
    return m_line;
}

} // namespace tolvane
