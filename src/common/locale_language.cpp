// Language codes and the language of a locale.
#include "common/locale_language.hpp"

#include <cstdlib>

const char* languageCode(Language language) { return language == Language::English ? "en" : "ja"; }

std::optional<Language> languageFromCode(std::string_view code) {
  if (code == "ja") return Language::Japanese;
  if (code == "en") return Language::English;
  return std::nullopt;
}

EnvLookup processEnvironment() {
  return [](const char* name) -> std::optional<std::string> {
    const char* value = std::getenv(name);
    if (!value) return std::nullopt;
    return std::string(value);
  };
}

namespace {

// "ja_JP.UTF-8", "ja", "ja_JP@…": the language is the part before territory, codeset and modifier.
std::string languagePart(const std::string& locale) { return locale.substr(0, locale.find_first_of("_.@")); }

bool plainLocale(const std::string& lang) { return lang.empty() || lang == "C" || lang == "POSIX"; }

}  // namespace

Language languageFromLocale(const EnvLookup& env) {
  std::string locale;
  for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
    std::optional<std::string> value = env(name);
    if (value && !value->empty()) {
      locale = *value;
      break;
    }
  }
  std::string lang = languagePart(locale);
  if (plainLocale(lang)) return Language::Japanese;
  // LANGUAGE is a list of preferences ("en_GB:ja") that overrides the locale's language, except
  // under the plain C locale, where gettext ignores it too. Only its first entry counts here.
  if (std::optional<std::string> list = env("LANGUAGE")) {
    const std::string first = languagePart(list->substr(0, list->find(':')));
    if (!first.empty()) lang = first;
  }
  if (plainLocale(lang) || lang == "ja") return Language::Japanese;
  return Language::English;
}
