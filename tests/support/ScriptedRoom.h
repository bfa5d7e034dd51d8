#pragma once

#include "net/Room.h"
#include "settings/Preferences.h"
#include "support/RecordingView.h"
#include "support/ScriptedSocket.h"

#include <QTemporaryDir>
#include <memory>

namespace tolvane::test {

// A room on scripted sockets, with a recording view and a preferences file
// of its own, for tests that drive one room's lines by hand.
struct ScriptedRoomBase {
    QTemporaryDir dir;
    Settings settings;
    RecordingView view;
    ScriptedFactory factory;
    std::unique_ptr<Room> room;

    ScriptedRoomBase(const QString& name, qint32 firstLocal, qint32 firstRemote)
    {
        settings.lFirstLocalPort = firstLocal;
        settings.lFirstRemotePort = firstRemote;
        view.name = name;
        view.address = QStringLiteral("127.0.0.1");
        room = std::make_unique<Room>(settings, view, factory.factory(),
                                      dir.filePath(QStringLiteral("brisolo.ini")));
        room->createSlots();
    }

    ScriptedSocket& member() { return static_cast<ScriptedSocket&>(room->net().sckConnect()); }
    ScriptedSocket& slot(int i) { return static_cast<ScriptedSocket&>(room->net().sckConnection(i)); }
};

} // namespace tolvane::test
