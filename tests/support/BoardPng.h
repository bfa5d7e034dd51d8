#pragma once

#include <QByteArray>
#include <QImage>

namespace tolvane::test {

// PNGs of the board's size made by hand, for "[Board]" lines that Qt's writer
// would never make: a chosen format, pixel data in a chosen zlib stream, and
// the decompression bomb.

// One chunk: its length, type, data and CRC.
QByteArray pngChunk(const char* type, const QByteArray& data);

// A PNG of the board's size: the header with this bit depth, colour type and
// interlacing, the palette when one is given, and the zlib stream in IDAT
// chunks of at most idatSize bytes.
QByteArray boardPng(int depth, int colourType, int interlace, const QByteArray& zlibStream,
                    const QByteArray& palette = {}, qsizetype idatSize = 64 * 1024);

// The filtered rows of a board of 8-bit RGB (filter type 0 on every row) in
// colours made from the seed, and the picture they show.
QByteArray rgbBoardRows(quint32 seed, QImage* shown = nullptr);

// The zlib stream of the bytes, at this compression level.
QByteArray zlibOf(const QByteArray& bytes, int level = 6);

// A zlib stream of the rows, then this many empty deflate blocks before its end.
QByteArray withEmptyBlocks(const QByteArray& rows, int blocks);

// A zlib stream of the rows followed by zeros: about tailBytes of compressed
// zeros, which inflate to about a thousand times as much. The stream is whole
// and valid, its checksum included. *zeros gets how many zeros it carries.
QByteArray bombStream(const QByteArray& rows, qsizetype tailBytes, qint64* zeros = nullptr);

// The bomb as a "[Board]" line meets it: a valid 8-bit RGB board whose pixel
// data go on with about tailBytes of compressed zeros.
QByteArray boardBomb(qsizetype tailBytes = 2600 * 1024, qint64* zeros = nullptr);

} // namespace tolvane::test
