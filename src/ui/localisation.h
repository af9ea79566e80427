#pragma once

struct AppSettings;

// What every window shares before the first one is made: the program's one locale for dates
// and numbers, Qt's own dialogs in Malay (the program's translation, built into the resources,
// and Qt's own dialogs rather than the desktop's, so that every desk shows the same), and the
// text size.
namespace Localisation {
void apply(const AppSettings &settings);
// Whether Qt's own texts are translated to Malay.
bool translatorInstalled();
} // namespace Localisation
