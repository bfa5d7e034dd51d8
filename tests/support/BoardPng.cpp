#include "support/BoardPng.h"

#include "protocol/BoardPicture.h"

#include <QRandomGenerator>
#include <QtEndian>

#include <zlib.h>

namespace tolvane::test {

namespace {

// Deflates the bytes with the given flush and returns what came out.
QByteArray deflated(z_stream& z, const QByteArray& bytes, int flush)
{
    QByteArray out;
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes.constData()));
    z.avail_in = uInt(bytes.size());
    char buffer[64 * 1024];
    do {
        z.next_out = reinterpret_cast<Bytef*>(buffer);
        z.avail_out = sizeof buffer;
        deflate(&z, flush);
        out.append(buffer, qsizetype(sizeof buffer - z.avail_out));
    } while (z.avail_out == 0);
    return out;
}

} // namespace

QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk(4, '\0');
    qToBigEndian<quint32>(quint32(data.size()), chunk.data());
    chunk += QByteArray(type, 4) + data;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(chunk.constData() + 4), uInt(chunk.size() - 4));
    QByteArray tail(4, '\0');
    qToBigEndian<quint32>(quint32(crc), tail.data());
    return chunk + tail;
}

QByteArray boardPng(int depth, int colourType, int interlace, const QByteArray& zlibStream,
                    const QByteArray& palette, qsizetype idatSize)
{
    QByteArray header(13, '\0');
    qToBigEndian<quint32>(quint32(kBoardSize.width()), header.data());
    qToBigEndian<quint32>(quint32(kBoardSize.height()), header.data() + 4);
    header[8] = char(depth);
    header[9] = char(colourType);
    header[12] = char(interlace);
    QByteArray png("\x89PNG\r\n\x1a\n", 8);
    png += pngChunk("IHDR", header);
    if (!palette.isEmpty())
        png += pngChunk("PLTE", palette);
    for (qsizetype at = 0; at < zlibStream.size(); at += idatSize)
        png += pngChunk("IDAT", zlibStream.mid(at, idatSize));
    return png + pngChunk("IEND", {});
}

QByteArray rgbBoardRows(quint32 seed, QImage* shown)
{
    QRandomGenerator rng(seed);
    QImage picture(kBoardSize, QImage::Format_RGB32);
    QByteArray rows;
    rows.reserve(kBoardSize.height() * (1 + 3 * kBoardSize.width()));
    for (int y = 0; y < kBoardSize.height(); ++y) {
        rows += '\0';
        for (int x = 0; x < kBoardSize.width(); ++x) {
            const QRgb c = rng.generate() | 0xff000000u;
            picture.setPixel(x, y, c);
            rows += char(qRed(c));
            rows += char(qGreen(c));
            rows += char(qBlue(c));
        }
    }
    if (shown)
        *shown = picture;
    return rows;
}

QByteArray zlibOf(const QByteArray& bytes, int level)
{
    z_stream z{};
    deflateInit(&z, level);
    const QByteArray out = deflated(z, bytes, Z_FINISH);
    deflateEnd(&z);
    return out;
}

QByteArray withEmptyBlocks(const QByteArray& rows, int blocks)
{
    z_stream z{};
    deflateInit(&z, 6);
    QByteArray stream = deflated(z, rows, Z_SYNC_FLUSH);
    // A stored block of no bytes: its header bits (not the last, stored), then
    // to the byte boundary, then the length 0 and its complement.
    for (int i = 0; i < blocks; ++i)
        stream.append("\x00\x00\x00\xff\xff", 5);
    stream += deflated(z, {}, Z_FINISH);
    deflateEnd(&z);
    return stream;
}

QByteArray bombStream(const QByteArray& rows, qsizetype tailBytes, qint64* zeros)
{
    // The rows, then zeros in pieces that each end on a byte boundary (a sync
    // flush). Once 32 KiB of zeros fill the window, every piece of a million
    // zeros inflates alike, so one piece stands for all of them, repeated.
    z_stream z{};
    deflateInit(&z, 9);
    QByteArray stream = deflated(z, rows, Z_SYNC_FLUSH);
    qint64 count = 64 * 1024;
    stream += deflated(z, QByteArray(count, '\0'), Z_SYNC_FLUSH);
    constexpr qint64 kPiece = 1024 * 1024;
    const QByteArray piece = deflated(z, QByteArray(kPiece, '\0'), Z_SYNC_FLUSH);
    QByteArray end = deflated(z, {}, Z_FINISH);
    deflateEnd(&z);
    const qsizetype pieces = qMax<qsizetype>(1, tailBytes / piece.size());
    stream.reserve(stream.size() + pieces * piece.size() + end.size());
    for (qsizetype i = 0; i < pieces; ++i)
        stream += piece;
    count += qint64(pieces) * kPiece;
    // The checksum of everything: zeros add nothing to its first sum and the
    // first sum to its second for each zero.
    const uLong rowsAdler = adler32(adler32(0, nullptr, 0), reinterpret_cast<const Bytef*>(rows.constData()),
                                    uInt(rows.size()));
    const quint32 a = quint32(rowsAdler & 0xffff);
    const quint32 b = quint32((quint64(rowsAdler >> 16) + quint64(count % 65521) * a) % 65521);
    qToBigEndian<quint32>((b << 16) | a, end.data() + end.size() - 4);
    if (zeros)
        *zeros = count;
    return stream + end;
}

QByteArray boardBomb(qsizetype tailBytes, qint64* zeros)
{
    return boardPng(8, 2, 0, bombStream(rgbBoardRows(5), tailBytes, zeros));
}

} // namespace tolvane::test
