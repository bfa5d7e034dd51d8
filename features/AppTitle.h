#pragma once

#include <QString>

// The application's title: the caption of the main window, the title of every
// message box and dialog that has no caption of its own, the application's
// name and the sender of its desktop notifications. A name, not translated.
inline QString appTitle()
{
    return QStringLiteral("Tolvane");
}
