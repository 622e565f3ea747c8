// A small TCP proxy on 127.0.0.1 in front of the test server, for the tests of a network or a
// server that fails: it forwards, loses a COMMIT or the answer to one, freezes, or refuses.
// It reads the protocol's message frames only to find a COMMIT; everything else passes as is.
#pragma once
#include "platform/data/connection.h"

#include <memory>

namespace testdb {

class LoopbackProxy {
public:
    enum class Mode {
        Forward,            // passes everything both ways
        LoseCommit,         // the next COMMIT never reaches the server, and its connection is cut
        LoseCommitAnswer,   // the next COMMIT reaches the server, which carries it out; its answer
                            // never reaches the client, and the connection is cut
        Freeze,             // passes nothing on any connection, old or new, and keeps them all
                            // open; leaving this mode cuts them
        Refuse,             // cuts every connection, and each new one at once
    };

    // Listens on a free port of 127.0.0.1 and forwards to the server's port there.
    explicit LoopbackProxy(int serverPort);
    ~LoopbackProxy();

    int Port() const;
    // The mode from now on; once a COMMIT (or its answer) has been lost, `then`.
    void SetMode(Mode mode, Mode then = Mode::Forward);
    // The next statement the client sends whose text holds `text` never reaches the server,
    // and its connection passes nothing more either way while both ends stay open, as a
    // network that froze under a session: the server keeps that session, idle where it was.
    // Other connections pass as the mode says.
    void StrandAt(const QByteArray &text);
    // While holding, a cancel request (a client asking the server, on a connection of its
    // own, to stop the statement its session runs) reaches the proxy and waits there, neither
    // passed on nor answered; once released, those held and those that come pass as usual.
    void HoldCancels(bool hold);
    // Cancel requests waiting in the proxy, and those the server has acted on (it answers one
    // by closing its connection, once the session was told).
    int CancelsHeld() const;
    int CancelsDone() const;
    // COMMITs (or their answers) lost so far.
    int CommitsLost() const;
    // The parameters with the proxy in place of the server.
    ConnectionParams Params(ConnectionParams direct) const;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace testdb
