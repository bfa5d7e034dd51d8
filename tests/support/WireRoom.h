/*
 * Sets up a room on real TCP sockets for tests, filling its settings and view before the room is
 * built on them and creating its slots last, after which the short methods press its buttons in
 * code.
 */
#pragma once

#include "net/Hosting.h"
#include "net/Joining.h"
#include "net/Room.h"
#include "net/TcpSocketControl.h"
#include "settings/Preferences.h"
#include "support/RecordingView.h"

#include <QTemporaryDir>
#include <memory>

namespace tolvane::test {

// A room over real sockets with a recording window. Ports are the settings'
// first local and first remote port; everything is dialled on 127.0.0.1.
struct WireRoom {
    QTemporaryDir dir;
    Settings settings;
    RecordingView view;
    // Declared last so that it is destroyed first, while the folder, settings and view it was
    // given still exist.
    std::unique_ptr<Room> room;

    WireRoom(const QString& name, qint32 firstLocal, qint32 firstRemote, qint16 max = 8)
    {
        settings.lFirstLocalPort = firstLocal;
        settings.lFirstRemotePort = firstRemote;
        settings.iMaxConnections = max;
        view.name = name;
        view.address = QStringLiteral("127.0.0.1");
        room = std::make_unique<Room>(
            settings, view, [](QObject* parent) { return new TcpSocketControl(parent); },
            dir.filePath(QStringLiteral("brisolo.ini")));
        room->createSlots();
    }

    void host() { room->hosting().cmdHost_Click(); }
    void connect() { room->joining().cmdConnect_Click(); }
    void disconnect() { room->cmdDisconnect_Click(); }
    qint16 memberState() const { return room->net().sckConnect().State(); }
    TcpSocketControl& memberSocket()
    {
        // The cast is unchecked; it holds because the factory passed in the constructor makes only
        // TcpSocketControl objects.
        return static_cast<TcpSocketControl&>(room->net().sckConnect());
    }
};

} // namespace tolvane::test
