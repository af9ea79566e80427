#pragma once

#include "core/appsettings.h"
#include "core/session.h"
#include "db/database.h"

class MessageService;

// What the pages share: the one connection, the settings, the session and the message service.
struct AppContext {
    Database db;
    AppSettings settings;
    Session session;
    MessageService *messages = nullptr;
};
