// The language the client speaks on screen (Japanese or English): which one is in use, how the
// first start picks it from the locale, and how a choice is kept in save/options.ini. The texts
// themselves are in texts.hpp.
#pragma once
#include "common/locale_language.hpp"

class COptionsFile;

Language currentLanguage();
// Changes the language of every screen from the next drawn text on; nothing is written.
void setLanguage(Language language);

// The language of this run: the one the player chose (saved in the options) when there is one,
// otherwise the locale's, which is not saved, so a later start under another locale follows
// that locale. Sets it as current.
Language startLanguage(COptionsFile& options, const EnvLookup& env);

// The player's choice: set as current and saved in the options file at once.
void chooseLanguage(COptionsFile& options, Language language);
