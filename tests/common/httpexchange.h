#pragma once
// A hand-written HTTP exchange with a server on 127.0.0.1, for the preview server's tests: the
// request goes out exactly as given, and the event loop runs while waiting, so that a server in
// the test's own process can answer.

#include <QByteArray>
#include <QHostAddress>
#include <QTcpSocket>
#include <QTest>

struct Reply {
    int status = 0;
    QByteArray body;
};

// Sends raw (in pieces, when asked, each after the last was written) and reads the whole answer.
inline Reply exchange(quint16 port, const QByteArray& raw, int pieces = 1) {
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!QTest::qWaitFor([&] { return socket.state() == QAbstractSocket::ConnectedState; }, 5000))
        return {};
    const qsizetype piece = (raw.size() + pieces - 1) / pieces;
    for (qsizetype at = 0; at < raw.size(); at += piece) {
        socket.write(raw.mid(at, piece));
        static_cast<void>(QTest::qWaitFor([&] { return socket.bytesToWrite() == 0; }, 5000));
        QTest::qWait(20);
    }
    QByteArray received;
    auto complete = [&] {
        received += socket.readAll();
        const qsizetype end = received.indexOf("\r\n\r\n");
        if (end < 0)
            return socket.state() == QAbstractSocket::UnconnectedState;
        const qsizetype lengthAt = received.toLower().indexOf("content-length:");
        const qsizetype length =
            lengthAt < 0 ? 0
                         : received.mid(lengthAt + 15, received.indexOf('\r', lengthAt) - lengthAt - 15)
                               .trimmed()
                               .toLongLong();
        return received.size() >= end + 4 + length || socket.state() == QAbstractSocket::UnconnectedState;
    };
    static_cast<void>(QTest::qWaitFor(complete, 10000));
    received += socket.readAll();
    Reply reply;
    const QList<QByteArray> statusLine = received.left(received.indexOf("\r\n")).split(' ');
    reply.status = statusLine.value(1).toInt();
    reply.body = received.mid(received.indexOf("\r\n\r\n") + 4);
    return reply;
}

inline Reply get(quint16 port, const QByteArray& target) {
    return exchange(port, "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n");
}

inline Reply post(quint16 port, const QByteArray& target, const QByteArray& body, int pieces = 1) {
    return exchange(port,
                    "POST " + target +
                        " HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
                        "Content-Length: " +
                        QByteArray::number(body.size()) + "\r\n\r\n" + body,
                    pieces);
}
