#pragma once

#include <QString>

// The working year and month fixed at start-up and the user fixed by the login.
struct Session {
    int tahunsemasa = 0;
    int bulan = 0;
    QString userLogin;
    QString userLevel;
    QString userIc;
};
