// The language the client speaks on screen (Japanese or English): which one is in use, how the
// first start picks it from the locale, and how a choice is kept in save/options.ini. The texts
// themselves are in texts.hpp.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

class COptionsFile;

enum class Language { Japanese, English };

Language currentLanguage();
// Changes the language of every screen from the next drawn text on; nothing is written.
void setLanguage(Language language);

// "ja" / "en", the value of the options file's language key.
const char* languageCode(Language language);
std::optional<Language> languageFromCode(std::string_view code);

// Reads an environment variable; an unset one gives nullopt.
using EnvLookup = std::function<std::optional<std::string>(const char* name)>;
EnvLookup processEnvironment();

// The language a locale asks for, looked up as gettext does: the first of LC_ALL, LC_MESSAGES
// and LANG that is set and not empty, with the first entry of LANGUAGE before it unless that
// locale is "C" or "POSIX". Any language but Japanese gives English; Japanese, "C", "POSIX" or
// no locale at all keeps the game's own Japanese.
Language languageFromLocale(const EnvLookup& env);

// The language of this run: the one the player chose (saved in the options) when there is one,
// otherwise the locale's, which is not saved, so a later start under another locale follows
// that locale. Sets it as current.
Language startLanguage(COptionsFile& options, const EnvLookup& env);

// The player's choice: set as current and saved in the options file at once.
void chooseLanguage(COptionsFile& options, Language language);
