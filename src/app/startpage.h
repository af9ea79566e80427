#pragma once

#include <QWidget>

struct AppSettings;

// The start page tc_mula: the banner and, near the bottom, the society's name (Label131) and
// its postal address (Label130).
class StartPage : public QWidget {
    Q_OBJECT
public:
    explicit StartPage(const AppSettings &settings, QWidget *parent = nullptr);

    // Postcode and town, then the rest of the address (district, state, country), after a blank.
    static QString addressLine(const AppSettings &settings);
};
