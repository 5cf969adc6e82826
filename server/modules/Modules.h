#pragma once

class TServer;

// Puts every server method and coded-message handler into the server's registry.
void RegisterModules(TServer& server);
