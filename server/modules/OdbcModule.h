/*
 * Declares the registration of the OdbcDM methods on a server.
 */
#pragma once

class TServer;

void RegisterOdbcModule(TServer& server);
