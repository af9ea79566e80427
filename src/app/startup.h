#pragma once

#include "ui/appcontext.h"

// What the main window's creation (FormCreate) does before any window appears: the internet
// probe, the working year and month, the connection FDcon with its schema, and the yearly
// roll-over. Every failure is shown through the context's message service and ends the
// program with the returned exit code.
class Startup {
public:
    enum ExitCode { Ok = 0, NoInternet = 2, NoDatabase = 3 };

    static QString connectionName() { return QStringLiteral("FDcon"); }

    explicit Startup(AppContext &context) : m_context(context) {}

    // Ok when the program may go on to the login; otherwise the cause has been shown and no
    // connection is left open.
    int formCreate();

private:
    AppContext &m_context;
};
