// The language of a run: the player's saved choice, else the locale as gettext reads it, which is
// never written down, so each start follows the locale until the player picks a language.
#include "client/base/lang/language.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>

#include "client/base/options/options_file.hpp"
#include "common/file_io.hpp"

namespace {

using Env = std::map<std::string, std::string>;

EnvLookup lookup(const Env& env) {
  return [env](const char* name) -> std::optional<std::string> {
    auto it = env.find(name);
    if (it == env.end()) return std::nullopt;
    return it->second;
  };
}

// Records the language in force when a test starts and restores it on the way out. Each test here
// calls setLanguage or startLanguage, and without this the process-wide language would carry into
// later tests.
struct LanguageGuard {
  Language saved = currentLanguage();
  ~LanguageGuard() { setLanguage(saved); }
};

}  // namespace

// Each case gives an options file, which is either empty or holds one language line, and an
// environment. It then checks the language chosen, the language left current, and that the options
// gain no language line unless one was saved. The cases show the order of precedence: a saved
// choice, then LANGUAGE's first entry, then LC_ALL, LC_MESSAGES and LANG. An empty LANGUAGE or
// LC_ALL is skipped, and C, POSIX or no locale gives Japanese.
TEST(Language, StartFollowsTheLocaleUntilAChoiceIsSaved) {
  LanguageGuard guard;
  struct Case {
    const char* what;
    const char* saved;  // the options file's language line, or nullptr
    Env env;
    Language expected;
  } cases[] = {
      {"English locale", nullptr, {{"LANG", "en_US.UTF-8"}}, Language::English},
      {"another language", nullptr, {{"LANG", "de_DE.UTF-8"}}, Language::English},
      {"territory only", nullptr, {{"LANG", "de_DE"}}, Language::English},
      {"Japanese locale", nullptr, {{"LANG", "ja_JP.UTF-8"}}, Language::Japanese},
      {"plain ja", nullptr, {{"LANG", "ja"}}, Language::Japanese},
      {"C", nullptr, {{"LANG", "C"}}, Language::Japanese},
      {"C.UTF-8", nullptr, {{"LANG", "C.UTF-8"}}, Language::Japanese},
      {"POSIX", nullptr, {{"LANG", "POSIX"}}, Language::Japanese},
      {"no locale at all", nullptr, {}, Language::Japanese},
      {"empty LANG", nullptr, {{"LANG", ""}}, Language::Japanese},
      {"LC_ALL over LANG", nullptr, {{"LC_ALL", "en_GB.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, Language::English},
      {"LC_ALL ja over LANG en", nullptr, {{"LC_ALL", "ja_JP.UTF-8"}, {"LANG", "en_US.UTF-8"}}, Language::Japanese},
      {"LC_MESSAGES over LANG", nullptr, {{"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "ja_JP.UTF-8"}}, Language::English},
      {"LC_ALL over LC_MESSAGES", nullptr, {{"LC_ALL", "C"}, {"LC_MESSAGES", "en_US.UTF-8"}}, Language::Japanese},
      {"an empty LC_ALL is skipped", nullptr, {{"LC_ALL", ""}, {"LANG", "en_US.UTF-8"}}, Language::English},
      {"LANGUAGE over LANG", nullptr, {{"LANGUAGE", "en_GB:ja"}, {"LANG", "ja_JP.UTF-8"}}, Language::English},
      {"LANGUAGE ja over LC_ALL en", nullptr, {{"LANGUAGE", "ja:en"}, {"LC_ALL", "en_US.UTF-8"}}, Language::Japanese},
      {"only LANGUAGE's first entry", nullptr, {{"LANGUAGE", "ja_JP:en"}, {"LANG", "en_US.UTF-8"}}, Language::Japanese},
      {"an empty LANGUAGE is skipped", nullptr, {{"LANGUAGE", ""}, {"LANG", "en_US.UTF-8"}}, Language::English},
      {"LANGUAGE is ignored under C", nullptr, {{"LANGUAGE", "en"}, {"LANG", "C"}}, Language::Japanese},
      {"LANGUAGE is ignored with no locale", nullptr, {{"LANGUAGE", "en"}}, Language::Japanese},
      {"saved ja wins over an English locale", "language=ja", {{"LANG", "en_US.UTF-8"}}, Language::Japanese},
      {"saved en wins over a Japanese locale", "language=en", {{"LC_ALL", "ja_JP.UTF-8"}}, Language::English},
      {"a value not known is asked anew", "language=fr", {{"LANG", "en_US.UTF-8"}}, Language::English},
  };
  for (const Case& c : cases) {
    COptionsFile options;
    options.parse(c.saved ? std::string(c.saved) + "\n" : "");
    // Sets the opposite of the expected language first, so the check on currentLanguage proves
    // startLanguage set it rather than finding it already in place.
    setLanguage(c.expected == Language::English ? Language::Japanese : Language::English);
    EXPECT_EQ(startLanguage(options, lookup(c.env)), c.expected) << c.what;
    EXPECT_EQ(currentLanguage(), c.expected) << c.what;
    // substr(9) drops the nine characters of "language=". So "language=fr" must read back as "fr":
    // an unknown value stays in the options even though the locale decides.
    if (c.saved)
      EXPECT_EQ(options.get("language"), std::string(c.saved).substr(9)) << c.what << ": the saved line stays";
    else
      EXPECT_FALSE(options.get("language").has_value()) << c.what << ": only a choice is written down";
  }
}

TEST(Language, StartsFollowTheLocaleUntilThePlayerChooses) {
  LanguageGuard guard;
  const std::filesystem::path dir =
      std::filesystem::temp_directory_path() / ("dolvek_language_" + std::to_string(::getpid()));
  std::filesystem::remove_all(dir);
  std::filesystem::create_directories(dir);
  const std::string path = (dir / "options.ini").string();
  writeWholeFile(path, "music_volume=40\n");

  COptionsFile first;
  first.load(path);
  EXPECT_EQ(startLanguage(first, lookup({{"LANG", "de_DE.UTF-8"}})), Language::English);
  // The file is byte for byte as written. A language taken from the locale is never saved.
  EXPECT_EQ(readWholeFile(path), "music_volume=40\n");

  // A later start under a Japanese locale speaks Japanese.
  COptionsFile second;
  second.load(path);
  // Because nothing was saved, this start follows its own locale.
  EXPECT_EQ(startLanguage(second, lookup({{"LANG", "ja_JP.UTF-8"}})), Language::Japanese);

  // Choosing is saved at once and holds over any locale from then on.
  chooseLanguage(second, Language::English);
  EXPECT_EQ(currentLanguage(), Language::English);
  // The choice is written at once, after the lines already there.
  EXPECT_EQ(readWholeFile(path), "music_volume=40\nlanguage=en\n");
  COptionsFile third;
  third.load(path);
  // From now on the saved choice beats a Japanese locale.
  EXPECT_EQ(startLanguage(third, lookup({{"LANG", "ja_JP.UTF-8"}})), Language::English);
  std::filesystem::remove_all(dir);
}

TEST(Language, Codes) {
  EXPECT_STREQ(languageCode(Language::Japanese), "ja");
  EXPECT_STREQ(languageCode(Language::English), "en");
  EXPECT_EQ(languageFromCode("en"), Language::English);
  EXPECT_EQ(languageFromCode("ja"), Language::Japanese);
  // Matching is exact: "EN" and the empty string name no language.
  EXPECT_FALSE(languageFromCode("EN").has_value());
  EXPECT_FALSE(languageFromCode("").has_value());
}
