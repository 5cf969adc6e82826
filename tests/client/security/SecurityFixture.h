#pragma once

#include <QString>
#include <memory>
#include <optional>

class TDatabase;
class TDBConnection;
class TTestServer;
class TPrompts;

// Users, groups and rights the security tests share, written into the server's database
// before it starts. Every fixture user has the password below.
namespace SecurityFixture {

// The server module the component calls.
inline const QString Module = QStringLiteral("AstaDataModule");

// A security component of the class for the user, attached to a logged-in connection.
template <class TComponent>
std::unique_ptr<TComponent> Attach(TPrompts& prompts, TDBConnection& connection,
                                   const QString& user)
{
    auto security = std::make_unique<TComponent>(prompts);
    security->SetUsername(user);
    security->SetAstaClientSocket(&connection);
    security->AttachConnection();
    security->SetServerModule(Module);
    return security;
}

inline const QString Password = QStringLiteral("user-pw");

void Rows(TDatabase& db);

// A client connection logged in to the test server; null when the login did not verify.
std::unique_ptr<TDBConnection> LogOn(const TTestServer& server, const QString& user,
                                     const QString& password);
std::unique_ptr<TDBConnection> LogOnAdmin(const TTestServer& server);

// The stored rights of a user or group on one object, read straight from the server;
// nothing when none is stored.
std::optional<int> StoredRight(TTestServer& server, const QString& name, int itemId);

} // namespace SecurityFixture
