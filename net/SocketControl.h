#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

namespace tolvane {

class Lobby;
class RoomKey;

// The socket contract the room is written against. One object is one TCP
// endpoint that can listen on LocalPort, take over one pending connection, or
// dial RemotePort from a bound LocalPort. Callers test State() only for 0 and 7.
class SocketControl : public QObject {
    Q_OBJECT
public:
    enum StateCode : qint16 {
        sckClosed = 0,
        sckListening = 2,
        sckResolvingHost = 4,
        sckConnecting = 6,
        sckConnected = 7,
        sckClosing = 8,
        sckError = 9,
    };

    using QObject::QObject;

    virtual qint16 State() const = 0;

    qint32 LocalPort = 0;
    qint32 RemotePort = 0;
    // The address the last Connect dials, once its host is known (at once for
    // an address, after the lookup for a name); empty before. Kept by Close.
    QString RemoteHostIP;
    // The window's room key, which makes its connections private while it
    // holds a password; null or without one, they are plain TCP.
    RoomKey* roomKey = nullptr;
    // The window's pen, where the connections a listening socket takes wait
    // until they are members; null, a listening socket keeps one of its own.
    Lobby* lobby = nullptr;

    // Any state to closed. Raises no CloseEvent; harmless on a closed socket.
    virtual void Close() = 0;
    // A closed socket listens on LocalPort. False, with lastError(), when it cannot.
    virtual bool Listen() = 0;
    // A closed socket takes the pending connection named by a ConnectionRequest.
    virtual void Accept(qintptr requestId) = 0;
    // Binds LocalPort and starts dialling host:RemotePort; a host name is
    // looked up first. Returns false at once, with lastError(), when the
    // attempt cannot be started (no host given, bind or connect refused by the
    // kernel). A later failure raises ConnectFailed.
    virtual bool Connect(const QString& host) = 0;
    // Sends the text as UTF-8 on a connected socket.
    virtual void SendData(const QString& text) = 0;
    // The same for text already in UTF-8.
    virtual void SendBytes(const QByteArray& utf8) { SendData(QString::fromUtf8(utf8)); }
    // Everything received so far.
    virtual QByteArray GetData() = 0;
    // Bytes sent that the operating system has not taken yet, and for how long
    // (milliseconds) none of them has been taken; both 0 when none wait.
    virtual qint64 unsentBytes() const { return 0; }
    virtual qint64 stalledMs() const { return 0; }
    // Bytes the operating system has taken to send since the connection began.
    virtual qint64 takenBytes() const { return 0; }

    QString lastError() const { return m_lastError; }
    // The last failure was the room's own answer (its password, or its being
    // open): another port pair of the same room would answer the same.
    bool roomRefused() const { return m_roomRefused; }
    // The last failure was a private room's refusal of the password given.
    bool passwordRefused() const { return m_passwordRefused; }

signals:
    void ConnectionRequest(qintptr requestId);
    void DataArrival();
    // The connection ended without our own Close, which raises none: the peer
    // closed it, or it was lost (the peer's machine stopped answering, or can
    // no longer be reached). When lost, State() is sckError and lastError()
    // says why; a close by the peer leaves any other state but 7.
    void CloseEvent();
    // Reached State 7 (in a private room, once the handshake is done); lets
    // the send timer wake up. Not a room event.
    void Connected();
    // A pending Connect failed after it returned: the name did not resolve,
    // the peer's machine refused or could not be reached, nothing answered
    // in time, or (in a private room) the handshake failed. State() is
    // sckError and lastError() says why.
    void ConnectFailed();
    // The operating system took bytes that were waiting to be sent, so the
    // send timer may pass lines on again. Not a room event either.
    void BytesTaken();

protected:
    void setLastError(const QString& error, bool roomRefused = false, bool passwordRefused = false)
    {
        m_lastError = error;
        m_roomRefused = roomRefused || passwordRefused;
        m_passwordRefused = passwordRefused;
    }

private:
    QString m_lastError;
    bool m_roomRefused = false;
    bool m_passwordRefused = false;
};

} // namespace tolvane
