// The window in the user's language: German and French translations of the window's texts
// (built into the program from the .ts files kept in translations/), chosen by the locale. English
// is the texts' own language and needs none. The command-line tool never loads one.
#pragma once

#include <QLocale>

namespace tv::ui {

// Puts the translation for `locale` in place of any installed before (Qt's own texts of its
// dialogs too, where the system has them). False when there is none for it: the window then
// speaks English.
bool installTranslation(const QLocale &locale);

} // namespace tv::ui
