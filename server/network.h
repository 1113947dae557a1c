#pragma once
// The TCP side of the server: each accepted connection gets its own thread
// and its own session, living until the client disconnects.

#include "server/session.h"

#include <QTcpServer>

namespace sylvar::server {

class Listener : public QTcpServer {
    Q_OBJECT
public:
    Listener(ServerContext& context, QObject* parent = nullptr);
    ~Listener() override;

    int sessionCount() const;

protected:
    void incomingConnection(qintptr socketDescriptor) override;

private:
    ServerContext& context_;
};

} // namespace sylvar::server
