/*
 * Declares the function that registers the coded-message handlers.
 */
#pragma once

class TServer;

void RegisterCodedMessages(TServer& server);
