#pragma once

#include <QFont>

// Makes the window fonts available: registers the Tahoma files that Wine ships
// outside the folders fontconfig scans (with the line Tahoma's glyphs need),
// maps "Palatino Linotype" to its metric twin P052, and puts the colour emoji
// face first for what neither has. Call before building a window; calling
// again does nothing.
void registerFonts();

// A font of the given family and weight, its size in points at 96 dpi.
QFont windowFont(const QString& family, qreal pointSize, bool bold = false);

// The font of controls whose font is left to the toolkit. The captions of the
// buttons were fitted to a small 8.25 pt face; the desktop default (often
// 10 pt) would be cut off in buttons only 19 pixels high.
QFont controlFont();
