// How the application object makes the connection object of network mode.
// Tests replace it to see the connection string and credentials that
// kesto.ini leads to, without a server.
#pragma once

class CAbstractDatabase;

typedef CAbstractDatabase* (*NetworkDatabaseFactory)();

// Null puts the Firebird database back.
void SetNetworkDatabaseFactory(NetworkDatabaseFactory factory);
