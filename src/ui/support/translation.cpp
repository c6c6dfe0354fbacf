/*
 * Loads a locale's texts and swaps them into two static slots, 0 for the program's own and 1 for
 * Qt's, which own the installed translators.
 */
#include "ui/support/translation.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QTranslator>

#include <memory>

namespace tv::ui {

namespace {

std::unique_ptr<QTranslator> &installed(int which) {
    static std::unique_ptr<QTranslator> translators[2];
    return translators[which];
}

void replace(int which, std::unique_ptr<QTranslator> translator) {
    auto &slot = installed(which);
    // Qt does not own an installed translator, so it is taken out before the assignment destroys
    // it.
    if (slot) QCoreApplication::removeTranslator(slot.get());
    slot = std::move(translator);
    if (slot) QCoreApplication::installTranslator(slot.get());
}

} // namespace

bool installTranslation(const QLocale &locale) {
    auto own = std::make_unique<QTranslator>();
    // A locale's languages in the user's order ("de-CH", "de"): the first with a file wins.
    const bool found = own->load(locale, QStringLiteral("colvaro"), QStringLiteral("_"), QStringLiteral(":/translations"));
    auto qt = std::make_unique<QTranslator>();
    // Without a translation of its own the window stays English, so Qt's dialogs are not
    // translated either.
    const bool qtFound = found && qt->load(locale, QStringLiteral("qtbase"), QStringLiteral("_"),
                                           QLibraryInfo::path(QLibraryInfo::TranslationsPath));
    // A null empties the slot, so no earlier language lingers.
    replace(0, found ? std::move(own) : nullptr);
    replace(1, qtFound ? std::move(qt) : nullptr);
    return found;
}

} // namespace tv::ui
