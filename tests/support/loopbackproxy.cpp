#include "support/loopbackproxy.h"

#include <QByteArray>
#include <QString>
#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <netinet/in.h>
#include <poll.h>
#include <stdexcept>
#include <sys/socket.h>
#include <thread>
#include <unistd.h>
#include <vector>
#include <memory>

namespace testdb {

namespace {

// Request codes of the untyped packets a client may send before its startup message.
constexpr quint32 kCancelRequest = 80877102, kSslRequest = 80877103, kGssEncRequest = 80877104;

quint32 bigEndian32(const QByteArray &bytes, qsizetype at)
{
    quint32 v = 0;
    for (int i = 0; i < 4; ++i)
        v = (v << 8) | quint8(bytes.at(at + i));
    return v;
}

void sendAll(int fd, const char *data, qsizetype size)
{
    while (size > 0) {
        const ssize_t n = ::send(fd, data, size_t(size), MSG_NOSIGNAL);
        if (n <= 0) {
            if (n < 0 && errno == EINTR)
                continue;
            return;   // the peer is gone; its side of the pair is closed at the next read
        }
        data += n;
        size -= n;
    }
}

void closeSocket(int &fd)
{
    if (fd >= 0) {
        ::shutdown(fd, SHUT_RDWR);
        ::close(fd);
        fd = -1;
    }
}

// A query message ('Q') that is a COMMIT.
bool isCommit(const QByteArray &message)
{
    if (message.isEmpty() || message.at(0) != 'Q')
        return false;
    QByteArray text = message.mid(5);
    const qsizetype nul = text.indexOf('\0');
    if (nul >= 0)
        text.truncate(nul);
    text = text.trimmed();
    if (text.endsWith(';'))
        text.chop(1);
    return text.trimmed().toUpper() == "COMMIT";
}

// The first complete message at the front of the buffer, taken out of it (empty when the
// buffer holds none yet). Before the startup message packets have no type byte.
QByteArray takeMessage(QByteArray &buffer, bool untyped)
{
    const qsizetype header = untyped ? 4 : 5;
    if (buffer.size() < header)
        return QByteArray();
    const qsizetype length = qsizetype(bigEndian32(buffer, untyped ? 0 : 1)) + (untyped ? 0 : 1);
    if (length < header || buffer.size() < length)
        return QByteArray();
    const QByteArray message = buffer.left(length);
    buffer.remove(0, length);
    return message;
}

} // namespace

struct LoopbackProxy::State {
    struct Pair {
        quint64 id = 0;          // in the order accepted
        int client = -1;
        int server = -1;         // -1 for a connection accepted while frozen
        QByteArray fromClient;   // client bytes not yet a whole message
        QByteArray fromServer;   // server bytes read while the answer to a COMMIT is dropped
        bool startup = true;     // before the startup message
        bool droppingAnswer = false;
        bool stranded = false;   // passes nothing more, both ends kept open
        bool cancel = false;     // a cancel request's connection
        QByteArray heldCancel;   // the cancel request, while held
    };

    int serverPort = 0;
    int listener = -1;
    int port = 0;
    int wake[2] = {-1, -1};
    std::thread thread;

    std::mutex mutex;
    Mode mode = Mode::Forward;
    Mode then = Mode::Forward;
    quint64 nextPairId = 1;
    quint64 cutBelow = 0;   // the connections accepted before a cut was asked for go
    QByteArray strandAt;    // the text of the statement that strands its connection
    bool stop = false;
    bool holdCancels = false;
    std::atomic<int> commitsLost{0};
    std::atomic<int> cancelsHeld{0};
    std::atomic<int> cancelsDone{0};

    std::vector<Pair> pairs;

    Mode currentMode()
    {
        std::lock_guard lock(mutex);
        return mode;
    }

    void notify()
    {
        const char c = 1;
        [[maybe_unused]] const ssize_t n = ::write(wake[1], &c, 1);
    }

    int connectToServer() const
    {
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(quint16(serverPort));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return -1;
        }
        return fd;
    }

    void closePair(Pair &p)
    {
        closeSocket(p.client);
        closeSocket(p.server);
    }

    // After a COMMIT was dealt with: the mode the test asked for next.
    void commitLost()
    {
        ++commitsLost;
        std::lock_guard lock(mutex);
        mode = then;
        if (mode == Mode::Refuse)
            cutBelow = nextPairId;
    }

    // A message holding the text asked for (once).
    bool strands(const QByteArray &message)
    {
        std::lock_guard lock(mutex);
        if (strandAt.isEmpty() || !message.contains(strandAt))
            return false;
        strandAt.clear();
        return true;
    }

    void fromClient(Pair &p, const char *data, qsizetype size)
    {
        p.fromClient.append(data, size);
        for (;;) {
            if (p.client < 0 || p.droppingAnswer || p.stranded)
                return;   // cut, waiting for the server to finish the COMMIT, or stranded
            const QByteArray message = takeMessage(p.fromClient, p.startup);
            if (message.isEmpty())
                return;
            if (p.startup) {
                const quint32 code = bigEndian32(message, 4);
                if (code != kSslRequest && code != kGssEncRequest && code != kCancelRequest)
                    p.startup = false;
                if (code == kCancelRequest) {
                    p.cancel = true;
                    std::lock_guard lock(mutex);
                    if (holdCancels) {
                        p.heldCancel = message;
                        ++cancelsHeld;
                        return;
                    }
                }
            } else if (strands(message)) {
                p.stranded = true;
                return;
            } else if (isCommit(message)) {
                const Mode m = currentMode();
                if (m == Mode::LoseCommit) {
                    closePair(p);
                    commitLost();
                    return;
                }
                if (m == Mode::LoseCommitAnswer) {
                    // From here the server's messages are read, not passed on, up to the end
                    // of the COMMIT (ReadyForQuery): only then is the connection cut, so the
                    // server has carried the COMMIT out by the time the client sees the loss.
                    p.droppingAnswer = true;
                    sendAll(p.server, message.constData(), message.size());
                    return;
                }
            }
            sendAll(p.server, message.constData(), message.size());
        }
    }

    void fromServer(Pair &p, const char *data, qsizetype size)
    {
        if (!p.droppingAnswer) {
            sendAll(p.client, data, size);
            return;
        }
        p.fromServer.append(data, size);
        for (;;) {
            const QByteArray message = takeMessage(p.fromServer, false);
            if (message.isEmpty())
                return;
            if (message.at(0) == 'Z') {
                closePair(p);
                commitLost();
                return;
            }
        }
    }

    void run()
    {
        char buffer[65536];
        for (;;) {
            Mode m;
            {
                std::lock_guard lock(mutex);
                if (stop)
                    break;
                m = mode;
                for (Pair &p : pairs) {
                    if (p.id < cutBelow)
                        closePair(p);
                    if (!holdCancels && !p.heldCancel.isEmpty()) {
                        sendAll(p.server, p.heldCancel.constData(), p.heldCancel.size());
                        p.heldCancel.clear();
                        --cancelsHeld;
                    }
                }
            }
            std::erase_if(pairs, [](const Pair &p) { return p.client < 0 && p.server < 0; });

            std::vector<pollfd> fds{{wake[0], POLLIN, 0}, {listener, POLLIN, 0}};
            std::vector<std::pair<size_t, bool>> owners;   // pair index, client side
            if (m != Mode::Freeze) {
                for (size_t i = 0; i < pairs.size(); ++i) {
                    if (pairs[i].client >= 0 && pairs[i].server >= 0 && !pairs[i].stranded) {
                        fds.push_back({pairs[i].client, POLLIN, 0});
                        owners.push_back({i, true});
                        fds.push_back({pairs[i].server, POLLIN, 0});
                        owners.push_back({i, false});
                    }
                }
            }
            if (::poll(fds.data(), nfds_t(fds.size()), -1) < 0) {
                if (errno == EINTR)
                    continue;
                break;
            }
            if (fds[0].revents)
                while (::read(wake[0], buffer, sizeof buffer) > 0) {
                }
            if (fds[1].revents & POLLIN) {
                const int client = ::accept(listener, nullptr, nullptr);
                if (client >= 0) {
                    const Mode now = currentMode();
                    if (now == Mode::Refuse) {
                        ::close(client);
                    } else {
                        Pair p;
                        {
                            std::lock_guard lock(mutex);
                            p.id = nextPairId++;
                        }
                        p.client = client;
                        if (now != Mode::Freeze) {
                            p.server = connectToServer();
                            if (p.server < 0)
                                closeSocket(p.client);
                        }
                        if (p.client >= 0)
                            pairs.push_back(std::move(p));
                    }
                }
            }
            for (size_t k = 2; k < fds.size(); ++k) {
                if (!fds[k].revents)
                    continue;
                Pair &p = pairs[owners[k - 2].first];
                const int fd = owners[k - 2].second ? p.client : p.server;
                if (fd < 0 || fd != fds[k].fd)
                    continue;   // cut meanwhile
                const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
                if (n <= 0) {
                    if (p.cancel && !owners[k - 2].second && p.heldCancel.isEmpty())
                        ++cancelsDone;   // the server acted on the request and closed it
                    closePair(p);
                    continue;
                }
                if (owners[k - 2].second)
                    fromClient(p, buffer, n);
                else
                    fromServer(p, buffer, n);
            }
        }
        for (Pair &p : pairs)
            closePair(p);
        pairs.clear();
    }
};

LoopbackProxy::LoopbackProxy(int serverPort) : state_(std::make_unique<State>())
{
    State &s = *state_;
    s.serverPort = serverPort;
    if (::pipe2(s.wake, O_NONBLOCK | O_CLOEXEC) != 0)
        throw std::runtime_error("pipe");
    s.listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (::bind(s.listener, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0
        || ::listen(s.listener, 64) != 0
        || ::getsockname(s.listener, reinterpret_cast<sockaddr *>(&address), &length) != 0)
        throw std::runtime_error("listen");
    s.port = ntohs(address.sin_port);
    s.thread = std::thread([&s] { s.run(); });
}

LoopbackProxy::~LoopbackProxy()
{
    {
        std::lock_guard lock(state_->mutex);
        state_->stop = true;
    }
    state_->notify();
    state_->thread.join();
    ::close(state_->listener);
    ::close(state_->wake[0]);
    ::close(state_->wake[1]);
}

int LoopbackProxy::Port() const { return state_->port; }

void LoopbackProxy::SetMode(Mode mode, Mode then)
{
    {
        std::lock_guard lock(state_->mutex);
        // Leaving a freeze, or refusing, cuts what was held (not what connects afterwards).
        if ((state_->mode == Mode::Freeze && mode != Mode::Freeze) || mode == Mode::Refuse)
            state_->cutBelow = state_->nextPairId;
        state_->mode = mode;
        state_->then = then;
    }
    state_->notify();
}

void LoopbackProxy::StrandAt(const QByteArray &text)
{
    std::lock_guard lock(state_->mutex);
    state_->strandAt = text;
}

void LoopbackProxy::HoldCancels(bool hold)
{
    {
        std::lock_guard lock(state_->mutex);
        state_->holdCancels = hold;
    }
    state_->notify();
}

int LoopbackProxy::CancelsHeld() const { return state_->cancelsHeld; }

int LoopbackProxy::CancelsDone() const { return state_->cancelsDone; }

int LoopbackProxy::CommitsLost() const { return state_->commitsLost; }

ConnectionParams LoopbackProxy::Params(ConnectionParams direct) const
{
    direct.host = QStringLiteral("127.0.0.1");
    direct.port = state_->port;
    return direct;
}

} // namespace testdb
