/*
 * Declares the one entry point that registers the security module's methods with a server.
 */
#pragma once

class TServer;

void RegisterSecurityModule(TServer& server);
