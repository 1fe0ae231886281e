// Which language is in use, and how the first start picks it.
#include "client/base/lang/language.hpp"

#include "client/base/assets/presentation.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/options/options_file.hpp"

namespace {

constexpr const char* kLanguageKey = "language";

}  // namespace

Language currentLanguage() { return currentPresentation().texts().current; }
void setLanguage(Language language) { currentPresentation().texts().current = language; }

Language startLanguage(COptionsFile& options, const EnvLookup& env) {
  std::optional<Language> saved;
  if (std::optional<std::string> code = options.get(kLanguageKey)) saved = languageFromCode(*code);
  // Only a language the player picked is written down; until then each start follows the locale.
  const Language language = saved ? *saved : languageFromLocale(env);
  setLanguage(language);
  return language;
}

void chooseLanguage(COptionsFile& options, Language language) {
  setLanguage(language);
  options.set(kLanguageKey, languageCode(language));
}
