#pragma once

class TServer;

// The report explorer's coded messages: 1008 the filter structure, 5001 a report selected,
// 5002 the structures of a report's filters, 5006 the explorer opened, 5007 merge data.
void RegisterReportItems(TServer& server);
