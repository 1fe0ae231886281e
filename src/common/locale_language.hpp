// Japanese or English: the languages both programs speak, and the one a locale asks for.
#pragma once
#include <functional>
#include <optional>
#include <string>
#include <string_view>

enum class Language { Japanese, English };

// "ja" / "en", as settings files keep it.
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
