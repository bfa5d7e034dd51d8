#include "protocol/BoardPicture.h"

#include "protocol/Tags.h"

#include <QBuffer>
#include <QByteArrayView>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>
#include <QtEndian>

#include <array>
#include <cstring>
#include <optional>

// The input of inflate is read only.
#define ZLIB_CONST
#include <zlib.h>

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

// Strict base64: the standard alphabet, '=' padding to a multiple of four
// characters, nothing else anywhere. Read straight from the line's UTF-16:
// Qt's way (toLatin1, then fromBase64Encoding) took 8 of the 10 ms a line at
// the receive bound may cost, this a quarter of that.
bool fromBase64(QStringView text, QByteArray& out)
{
    static constexpr auto kValues = [] {
        std::array<qint8, 128> values{};
        values.fill(-1);
        const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
        for (int i = 0; i < 64; ++i)
            values[size_t(alphabet[i])] = qint8(i);
        return values;
    }();
    const qsizetype n = text.size();
    if (n % 4 != 0)
        return false;
    const char16_t* in = text.utf16();
    const auto value = [&](qsizetype i) { return in[i] < 128 ? int(kValues[in[i]]) : -1; };
    out.resize(n / 4 * 3);
    char* to = out.data();
    for (qsizetype i = 0; i < n; i += 4) {
        int kept = 3;
        int c = 0;
        int d = 0;
        if (i + 4 == n && in[i + 3] == u'=') {
            kept = in[i + 2] == u'=' ? 1 : 2;
            if (kept == 2)
                c = value(i + 2);
        } else {
            c = value(i + 2);
            d = value(i + 3);
        }
        const int a = value(i);
        const int b = value(i + 1);
        if ((a | b | c | d) < 0)
            return false;
        const quint32 v = quint32(a) << 18 | quint32(b) << 12 | quint32(c) << 6 | quint32(d);
        to[0] = char(v >> 16);
        to[1] = char(v >> 8);
        to[2] = char(v);
        to += kept;
    }
    out.truncate(to - out.constData());
    return true;
}

bool crcHolds(const char* chunk, quint32 length)
{
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(chunk + 4), uInt(length + 4));
    return crc == qFromBigEndian<quint32>(chunk + 8 + length);
}

// How many bytes the pixel data inflate to: every row (of every pass when
// interlaced) with its filter byte. 0 when the header is not one PNG allows.
qsizetype filteredSize(QByteArrayView header)
{
    const auto byte = [&](int i) { return quint8(header[i]); };
    const int depth = byte(8);
    const int colourType = byte(9);
    int channels = 0;
    bool depthAllowed = false;
    switch (colourType) {
    case 0: // grey
        channels = 1;
        depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16;
        break;
    case 3: // palette
        channels = 1;
        depthAllowed = depth == 1 || depth == 2 || depth == 4 || depth == 8;
        break;
    case 2: // RGB
    case 4: // grey and alpha
    case 6: // RGBA
        channels = colourType == 2 ? 3 : colourType == 4 ? 2 : 4;
        depthAllowed = depth == 8 || depth == 16;
        break;
    default:
        break;
    }
    // Compression and filter method 0; no interlacing, or Adam7.
    if (!depthAllowed || byte(10) != 0 || byte(11) != 0 || byte(12) > 1)
        return 0;
    const qsizetype bits = qsizetype(channels) * depth;
    const auto rows = [bits](qsizetype width, qsizetype height) {
        return width > 0 && height > 0 ? height * (1 + (width * bits + 7) / 8) : 0;
    };
    const qsizetype width = kBoardSize.width();
    const qsizetype height = kBoardSize.height();
    if (byte(12) == 0)
        return rows(width, height);
    // Adam7: seven passes over sub-grids of the picture, each its own rows.
    static constexpr int kPasses[7][4] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                                          {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};
    qsizetype total = 0;
    for (const auto& [x0, y0, dx, dy] : kPasses)
        total += rows((width - x0 + dx - 1) / dx, (height - y0 + dy - 1) / dy);
    return total;
}

// The pixel data inflated as the IDAT chunks come, to exactly the size the
// header declares: inflating stops one byte past it, so a stream that would
// give more costs no more than one that gives enough. Small chunks are
// gathered before they are inflated, so a flood of tiny ones costs copies, not
// calls; nothing else of the pixel data is kept.
class PixelData {
public:
    explicit PixelData(qsizetype size) : m_size(size), m_rows(size + 1, Qt::Uninitialized)
    {
        m_open = inflateInit(&m_z) == Z_OK;
        m_z.next_out = reinterpret_cast<Bytef*>(m_rows.data());
        m_z.avail_out = uInt(m_rows.size());
    }
    ~PixelData()
    {
        if (m_open)
            inflateEnd(&m_z);
    }
    PixelData(const PixelData&) = delete;
    PixelData& operator=(const PixelData&) = delete;

    // The next IDAT chunk's data. False once they cannot be the picture's.
    bool feed(QByteArrayView data)
    {
        if (data.size() >= kGathered)
            return flush() && inflateSome(data);
        m_gathered.append(data);
        return m_gathered.size() < kGathered || flush();
    }

    // The filtered rows, when the stream ended with exactly the declared size.
    QByteArray rows()
    {
        if (!flush() || !m_ended)
            return {};
        m_rows.chop(1);
        return std::move(m_rows);
    }

private:
    static constexpr qsizetype kGathered = 16 * 1024;
    // Deflate blocks the pixel data may come in. Each costs inflating its
    // header whatever it holds: a stream of nothing but headers of empty
    // blocks costs about half a microsecond for every 12 bytes. Encoders use a
    // few dozen for a picture of this size (zlib ends a block every 16,384
    // symbols), a few hundred when they flush after every row.
    static constexpr int kMaxBlocks = 4096;

    bool flush()
    {
        const bool ok = inflateSome(m_gathered);
        m_gathered.resize(0);
        return ok;
    }

    bool inflateSome(QByteArrayView data)
    {
        if (m_ended)
            return true; // what follows the end of the stream is not read
        if (!m_open || m_failed)
            return false;
        m_z.next_in = reinterpret_cast<const Bytef*>(data.data());
        m_z.avail_in = uInt(data.size());
        while (m_z.avail_in > 0) {
            // Z_BLOCK: back at the end of every block, so they can be counted.
            const int result = inflate(&m_z, Z_BLOCK);
            if (result == Z_STREAM_END) {
                m_ended = qsizetype(m_z.total_out) == m_size;
                m_failed = !m_ended;
                return m_ended;
            }
            if (result != Z_OK || qsizetype(m_z.total_out) > m_size
                || ((m_z.data_type & 128) != 0 && ++m_blocks > kMaxBlocks)) {
                m_failed = true;
                return false;
            }
        }
        return true;
    }

    z_stream m_z{};
    qsizetype m_size;
    QByteArray m_rows;
    QByteArray m_gathered;
    int m_blocks = 0;
    bool m_open = false;   // inflateEnd is owed
    bool m_failed = false; // the data cannot be the picture's
    bool m_ended = false;  // the stream ended with exactly the declared size
};

void appendChunk(QByteArray& png, const char* type, QByteArrayView content)
{
    const qsizetype at = png.size();
    png.resize(at + 8);
    qToBigEndian<quint32>(quint32(content.size()), png.data() + at);
    memcpy(png.data() + at + 4, type, 4);
    png.append(content);
    const uLong crc = crc32(crc32(0, nullptr, 0), reinterpret_cast<const Bytef*>(png.constData() + at + 4),
                            uInt(content.size() + 4));
    char tail[4];
    qToBigEndian<quint32>(quint32(crc), tail);
    png.append(tail, 4);
}

// A PNG of these parts, its pixel data the filtered rows in zlib's stored
// blocks. Empty when there are no rows.
QByteArray remade(QByteArrayView header, QByteArrayView palette, QByteArrayView transparency,
                  const QByteArray& rows)
{
    if (rows.isEmpty())
        return {};
    QByteArray stored(qsizetype(compressBound(uLong(rows.size()))), Qt::Uninitialized);
    uLongf storedSize = uLongf(stored.size());
    if (compress2(reinterpret_cast<Bytef*>(stored.data()), &storedSize,
                  reinterpret_cast<const Bytef*>(rows.constData()), uLong(rows.size()), Z_NO_COMPRESSION)
        != Z_OK)
        return {};
    stored.truncate(qsizetype(storedSize));

    QByteArray out(kPngSignature.data(), kPngSignature.size());
    out.reserve(out.size() + 4 * 12 + header.size() + palette.size() + transparency.size() + stored.size());
    appendChunk(out, "IHDR", header);
    if (!palette.isNull())
        appendChunk(out, "PLTE", palette);
    if (!transparency.isNull())
        appendChunk(out, "tRNS", transparency);
    appendChunk(out, "IDAT", stored);
    appendChunk(out, "IEND", {});
    return out;
}

// The PNG again, made of what was verified: the header, the palette and its
// transparency, and the filtered rows as they are (zlib's stored blocks), so
// Qt's reader inflates exactly these and nothing else the peer sent. Empty
// when the chunks do not hold together (a length past the end, a CRC that does
// not match, no IEND, chunks out of their order, a critical chunk PNG does not
// define), the header does not declare the board's size, or the pixel data do
// not inflate to exactly what it declares. Ancillary chunks are skipped
// unread: Qt's reader would inflate compressed text and colour profiles with
// no bound that Qt lets us set. The IDAT chunks' CRCs are not checked: their
// zlib stream has a checksum of its own, which inflating checks, and a flood
// of tiny chunks costs less so.
QByteArray verifiedPng(QByteArrayView png)
{
    if (!png.startsWith(kPngSignature))
        return {};
    QByteArrayView header;
    QByteArrayView palette;
    QByteArrayView transparency;
    std::optional<PixelData> pixels;
    bool pixelsBegun = false;
    qsizetype at = kPngSignature.size();
    while (png.size() - at >= 12) {
        const char* chunk = png.data() + at;
        const quint32 length = qFromBigEndian<quint32>(chunk);
        if (length > quint64(png.size() - at - 12))
            return {};
        at += 12 + qsizetype(length);
        const QByteArrayView type(chunk + 4, 4);
        const QByteArrayView content(chunk + 8, length);
        if (!pixels) {
            if (type != "IHDR" || length != 13
                || qFromBigEndian<quint32>(chunk + 8) != quint32(kBoardSize.width())
                || qFromBigEndian<quint32>(chunk + 12) != quint32(kBoardSize.height())
                || !crcHolds(chunk, length))
                return {};
            const qsizetype size = filteredSize(content);
            if (size == 0)
                return {};
            header = content;
            pixels.emplace(size);
            continue;
        }
        if (type == "IDAT") {
            if (!pixels->feed(content))
                return {};
            pixelsBegun = true;
            continue;
        }
        const bool critical = (type[0] & 0x20) == 0;
        if (!critical && type != "tRNS")
            continue;
        if (!crcHolds(chunk, length))
            return {};
        if (type == "IEND")
            return pixelsBegun ? remade(header, palette, transparency, pixels->rows()) : QByteArray();
        if (pixelsBegun || (type != "PLTE" && type != "tRNS"))
            return {}; // the palette after the pixels, or a critical chunk PNG does not define
        (type == "PLTE" ? palette : transparency) = content;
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
    QByteArray decoded;
    if (!fromBase64(payload, decoded))
        return {};
    QByteArray png = verifiedPng(decoded);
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
