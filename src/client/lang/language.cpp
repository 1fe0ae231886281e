/*
 * Keeps the client's current language in one file-local variable and converts it to and from the
 * two-letter codes stored in the options file. startLanguage prefers a valid saved code and
 * otherwise asks the environment lookup it is given for a locale, and chooseLanguage both sets the
 * language and writes its code.
 */
#include "client/lang/language.hpp"

#include <cstdlib>

#include "client/options/options_file.hpp"

namespace {

// Japanese until startLanguage, setLanguage or chooseLanguage sets another.
Language current = Language::Japanese;

constexpr const char* kLanguageKey = "language";

}  // namespace

Language currentLanguage() { return current; }
void setLanguage(Language language) { current = language; }

// Every language other than English maps to "ja".
const char* languageCode(Language language) { return language == Language::English ? "en" : "ja"; }

// Any other text, an empty one included, gives nullopt, so startLanguage treats it as no saved
// choice.
std::optional<Language> languageFromCode(std::string_view code) {
  if (code == "ja") return Language::Japanese;
  if (code == "en") return Language::English;
  return std::nullopt;
}

EnvLookup processEnvironment() {
  // The value is copied into a std::string, so later changes to the environment do not alter it.
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

Language languageFromLocale(const EnvLookup& env) {
  std::string locale;
  // The first variable that is set and not empty wins; an empty LC_ALL falls through to
  // LC_MESSAGES.
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = env(name);
    if (value && !value->empty()) {
      locale = *value;
      break;
    }
  }
  // "ja_JP.UTF-8", "ja", "ja_JP@…": the language is the part before territory, codeset and modifier.
  const std::string lang = locale.substr(0, locale.find_first_of("_.@"));
  if (lang.empty() || lang == "C" || lang == "POSIX" || lang == "ja") return Language::Japanese;
  return Language::English;
}

Language startLanguage(COptionsFile& options, const EnvLookup& env) {
  std::optional<Language> saved;
  // A saved code that is not recognised counts as no choice, so the locale decides.
  if (std::optional<std::string> code = options.get(kLanguageKey)) saved = languageFromCode(*code);
  if (saved) {
    setLanguage(*saved);
    return *saved;
  }
  const Language detected = languageFromLocale(env);
  chooseLanguage(options, detected);
  return detected;
}

void chooseLanguage(COptionsFile& options, Language language) {
  setLanguage(language);
  options.set(kLanguageKey, languageCode(language));
}
