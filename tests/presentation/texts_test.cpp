// The table of texts: both languages for every key, the Japanese wording unchanged, and every
// English text fitting its place when measured with the game's font.
#include "client/base/lang/texts.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <set>
#include <vector>

#include "client/base/assets/presentation.hpp"
#include "client/base/assets/text.hpp"
#include "client/game/objects/equipment.hpp"
#include "game_texts.hpp"
#include "platform/text.hpp"
#include "test_support.hpp"
#include "world/block_type.hpp"

namespace {

int fillCount(const std::string& text) {
  int n = 0;
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", at + 2)) n += 1;
  return n;
}

bool isAscii(const std::string& text) {
  return std::all_of(text.begin(), text.end(), [](unsigned char c) { return c < 0x80; });
}

std::vector<std::string> split(const std::string& samples) {
  std::vector<std::string> out;
  size_t from = 0;
  while (from <= samples.size() && !samples.empty()) {
    size_t bar = samples.find('|', from);
    out.push_back(samples.substr(from, bar == std::string::npos ? std::string::npos : bar - from));
    if (bar == std::string::npos) break;
    from = bar + 1;
  }
  return out;
}

// The text with its fill-ins replaced by the row's samples (the last sample repeats).
std::string withSamples(Language language, const TextRow& row) {
  std::vector<std::string> samples = split(row.samples);
  std::string text = textIn(language, row.id);
  std::string out;
  size_t from = 0, n = 0;
  for (size_t at = text.find("{}"); at != std::string::npos; at = text.find("{}", from)) {
    out.append(text, from, at - from);
    if (!samples.empty()) out += samples[std::min(n++, samples.size() - 1)];
    from = at + 2;
  }
  return out + text.substr(from);
}

// Texts that came with the English: they have no earlier Japanese to keep.
const std::set<TextId> kNewTexts = [] {
  std::set<TextId> ids = {TextId::ConfigLanguageKey, TextId::OptionsTips};
  // The key hints and what the screens tell a newcomer, the first-game tips among them.
  for (int i = static_cast<int>(TextId::HintChoose); i <= static_cast<int>(TextId::TipHide); ++i)
    ids.insert(static_cast<TextId>(i));
  // The server list's sections and its Internet list.
  for (int i = static_cast<int>(TextId::ServerListMine); i <= static_cast<int>(TextId::ServerListNoMasters); ++i)
    ids.insert(static_cast<TextId>(i));
  return ids;
}();

// The game's own texts of plain ASCII, which the list of game texts leaves out.
const std::set<std::string> kAsciiGameTexts = {"LAN ", "ping", "ON", "OFF"};

struct LanguageGuard {
  Language saved = currentLanguage();
  ~LanguageGuard() { setLanguage(saved); }
};

}  // namespace

TEST(Texts, EveryKeyHasBothLanguages) {
  for (int i = 0; i < kTextCount; ++i) {
    const TextId id = static_cast<TextId>(i);
    const TextRow& row = textRow(id);
    EXPECT_EQ(row.id, id) << i;
    const std::string ja = textIn(Language::Japanese, id), en = textIn(Language::English, id);
    EXPECT_FALSE(ja.empty()) << i;
    EXPECT_FALSE(en.empty()) << i << " " << ja;
    // The English names the dig key where the Japanese speaks of the dig button.
    if (id != TextId::PressDigToStart && id != TextId::LobbyPressToStart)
      EXPECT_EQ(fillCount(ja), fillCount(en)) << ja << " / " << en;
    // Nothing Japanese is left in the English, except the other language's own name (and the
    // arrows that name the keys).
    if (id != TextId::ConfigLanguageKey) EXPECT_TRUE(isAscii(en)) << en;
  }
  EXPECT_EQ(textIn(Language::Japanese, TextId::Count), "");
}

TEST(Texts, JapaneseIsTheGamesOwnWording) {
  for (int i = 0; i < kTextCount; ++i) {
    const TextId id = static_cast<TextId>(i);
    const std::string ja = textIn(Language::Japanese, id);
    if (kNewTexts.count(id) || fillCount(ja) > 0) continue;
    if (isAscii(ja)) {
      EXPECT_TRUE(kAsciiGameTexts.count(ja)) << ja;
      continue;
    }
    EXPECT_TRUE(std::find(std::begin(kGameTexts), std::end(kGameTexts), ja) != std::end(kGameTexts)) << ja;
  }
  // Texts with fill-ins, filled, against the way the game has always put them together.
  struct Case {
    TextId id;
    std::initializer_list<std::string_view> fills;
    std::string expected;
  } cases[] = {
      {TextId::PressDigToStart, {"Z"}, "掘りボタンを押してスタート"},
      {TextId::RecordsTitle, {"Hard"}, std::string("レコード [") + "Hard" + "]"},
      {TextId::RecordsTime, {"2", "0"}, std::string("2") + "分" + "0" + "秒"},
      {TextId::RecordsPlayers, {"3"}, std::string("3") + "人"},
      {TextId::ConfigLayout, {"2"}, std::string("キーボード ") + "2"},
      {TextId::ConfigPlayer, {"4"}, std::string("プレイヤー ") + "4"},
      {TextId::OnlineConnecting, {"127.0.0.1"}, std::string("127.0.0.1") + " に接続中"},
      {TextId::OnlineYourVersion, {"1210"}, std::string("あなた : ") + "1210"},
      {TextId::OnlineServerVersion, {"1209"}, std::string("サーバー : ") + "1209"},
      {TextId::OnlineServerListKey, {"Q", "F1"}, std::string("Q") + " / " + "F1" + " : サーバーリスト"},
      {TextId::ServerListMetres, {"120"}, std::string("120") + " m"},
      {TextId::ServerListMilliseconds, {"35"}, std::string("35") + " ms"},
      {TextId::ServerListOtherVersion, {"1.2.0.9"}, std::string("バージョン違い ") + "1.2.0.9"},
      {TextId::ServerListCurrentAddress, {"127.0.0.1:5000"}, std::string("今のアドレス : ") + "127.0.0.1:5000"},
      {TextId::ServerListKeys,
       {"Z", "X", "Q"},
       std::string("Z") + " : " + "接続" + "    " + "X" + " : " + "戻る" + "    " + "Q" + " : " + "更新"},
      {TextId::ServerListEditKeys,
       {"Right Arrow", "Left Arrow"},
       std::string("Right Arrow") + " : " + "今のアドレスを追加" + "    " + "Left Arrow" + " : " + "削除"},
      {TextId::ReconnectAttempt, {"5"}, std::string("5") + "回目の試行"},
      {TextId::ReconnectNextIn, {"8"}, std::string("次の試行まで ") + "8" + " 秒"},
      {TextId::ReconnectOfferKeys, {"Z", "X"}, std::string("Z") + " : " + "再接続" + "    " + "X" + " : " + "戻る"},
      {TextId::ReconnectStopKey, {"X"}, std::string("X") + " : " + "やめる"},
      {TextId::ReconnectBackKey, {"Z"}, std::string("Z") + " : " + "戻る"},
      {TextId::ReconnectName, {"Bob"}, std::string("名前 : ") + "Bob"},
      {TextId::OnlineCancelKey, {"X"}, std::string("X") + " : " + "やめる"},
      {TextId::OnlineCouldNotJoin, {"127.0.0.1"}, std::string("127.0.0.1") + " に接続できません"},
      {TextId::FailedListKeys, {"Z", "X"}, std::string("Z") + " / " + "X" + " : サーバーリストへ"},
      {TextId::FailedBackKeys, {"Z", "X"}, std::string("Z") + " / " + "X" + " : " + "戻る"},
      {TextId::ConnectionProblems, {"7"}, std::string("通信が不安定です (") + "7" + " 秒応答なし)"},
      {TextId::ServerListSortKey, {"S", "人数"}, std::string("S") + " : 並べ替え (" + "人数" + ")"},
      {TextId::ServerListHidden, {"3"}, std::string("3") + " 件を隠しています"},
      {TextId::CutReconnectKeys,
       {"Z", "Q", "X"},
       std::string("Z") + " : " + "再接続" + "    " + "Q" + " : サーバーリスト" + "    " + "X" + " : タイトルへ"},
      {TextId::CutListKeys, {"Z", "X"}, std::string("Z") + " : サーバーリスト" + "    " + "X" + " : タイトルへ"},
      {TextId::CutTitleKey, {"X"}, std::string("X") + " : タイトルへ"},
      {TextId::OptionsKey, {"Tab"}, std::string("Tab") + " : オプション"},
      {TextId::ChatLeft, {"Bob"}, std::string("Bob") + " は鉱脈を去った"},
      {TextId::ChatCame, {"Bob"}, std::string("Bob") + " が鉱脈にやってきた！"},
      {TextId::VoteStarted, {"Server"}, std::string("Server") + " が投票を開始"},
      {TextId::VoteAskKick, {"Bob"}, std::string("Bob") + " をゲームから追放しますか？"},
      {TextId::VoteAskDifficulty, {"Easy"}, std::string("難易度を ") + "Easy" + " に変更しますか？"},
      {TextId::VoteHowTo, {"F1", "F2"}, std::string("F1") + "=賛成   " + "F2" + "=反対"},
      {TextId::VoteYesCount, {"3"}, std::string("賛成 : ") + "3"},
      {TextId::VoteNoCount, {"0"}, std::string("反対 : ") + "0"},
      {TextId::VoteKicking, {"Bob"}, std::string("Bob") + " をゲームから追放しています"},
      {TextId::VoteChanging, {"Expert"}, std::string("難易度を ") + "Expert" + " に変更します"},
  };
  std::set<TextId> checked;
  for (const Case& c : cases) {
    EXPECT_EQ(textIn(Language::Japanese, c.id, c.fills), c.expected);
    checked.insert(c.id);
  }
  for (int i = 0; i < kTextCount; ++i) {
    const TextId id = static_cast<TextId>(i);
    if (kNewTexts.count(id) || fillCount(textIn(Language::English, id)) == 0) continue;
    EXPECT_TRUE(checked.count(id)) << "no case for " << textIn(Language::Japanese, id);
  }

  // Tier and block names are the game tables' own, byte for byte.
  LanguageGuard guard;
  setLanguage(Language::Japanese);
  for (int tier = -2; tier < kTierCount + 2; ++tier) EXPECT_EQ(tierName(tier), tierRow(tier).name) << tier;
  BlockTable blocks;
  fillBlockTable(blocks);
  for (int id = 0; id < 256; ++id) EXPECT_EQ(blockName(id), blocks[id].name) << id;
  EXPECT_EQ(blockName(-1), "");
}

TEST(Texts, FillInsGoWhereEachLanguagePutsThem) {
  LanguageGuard guard;
  setLanguage(Language::English);
  EXPECT_EQ(tr(TextId::VoteAskKick, {"Bob"}), "Kick Bob from the game?");
  EXPECT_EQ(tr(TextId::RecordsTime, {"2", "0"}), "2 min 0 s");
  EXPECT_EQ(tr(TextId::PressDigToStart, {"Z"}), "Press Z to join");
  EXPECT_EQ(tr(TextId::ReconnectAttempt, {"5"}), "Attempt 5");
  EXPECT_EQ(tr(TextId::ReconnectNextIn, {"8"}), "Next try in 8 s");
  EXPECT_EQ(tr(TextId::VoteAskRestart, {"unused"}), "Restart the game?");
  EXPECT_EQ(tr(TextId::VoteHowTo, {"F1"}), "F1=Yes   =No") << "a missing fill-in is left empty";
  EXPECT_EQ(tierName(11), "Orichalcum");
  EXPECT_EQ(tierName(kTierCount), "");
  EXPECT_EQ(blockName(25), "Diamond");
  setLanguage(Language::Japanese);
  EXPECT_EQ(tr(TextId::PressDigToStart, {"Z"}), "掘りボタンを押してスタート");
  EXPECT_EQ(tr(TextId::ReconnectAttempt, {"5"}), "5回目の試行");
  EXPECT_EQ(tierName(11), "オリハル");
  EXPECT_DOUBLE_EQ(trScale(TextId::RecordsTime), 1.0);
}

// The English as a native player would write it: one name for each thing, ordinary typography.
TEST(Texts, EnglishReadsAsEnglish) {
  auto en = [](TextId id) { return textIn(Language::English, id); };
  for (int i = 0; i < kTextCount; ++i) {
    const std::string text = en(static_cast<TextId>(i));
    SCOPED_TRACE(text);
    EXPECT_EQ(text.find(" :"), std::string::npos) << "no space before a colon";
    EXPECT_EQ(text.find("...."), std::string::npos) << "an ellipsis has three dots";
  }
  // A tier of a material the world holds is named as its block is.
  struct SameThing {
    TextId tier, block;
  } materials[] = {
      {TextId::TierCopper, TextId::BlockCopper},         {TextId::TierLead, TextId::BlockLead},
      {TextId::TierIron, TextId::BlockIron},             {TextId::TierSilver, TextId::BlockSilver},
      {TextId::TierGold, TextId::BlockGold},             {TextId::TierPlatinum, TextId::BlockPlatinum},
      {TextId::TierCobalt, TextId::BlockCobalt},         {TextId::TierMithril, TextId::BlockMithril},
      {TextId::TierTitanium, TextId::BlockTitanium},     {TextId::TierOrichalcum, TextId::BlockOrichalcum},
      {TextId::TierAdamantite, TextId::BlockAdamantite},
  };
  for (const SameThing& m : materials) EXPECT_EQ(en(m.tier), en(m.block));
  EXPECT_EQ(en(TextId::TierAluminium), "Aluminium") << "the metal of bauxite, named in full";
  // Block names are ordinary nouns: only the first letter is a capital.
  for (int id = 0; id < kBlockTextCount; ++id) {
    const std::string english = en(static_cast<TextId>(static_cast<int>(TextId::BlockAir) + id));
    EXPECT_TRUE(std::none_of(english.begin() + 1, english.end(), [](char c) { return c >= 'A' && c <= 'Z'; }))
        << english;
  }
  // The menu item and the screen it opens share a name; the page behind it has its own.
  EXPECT_EQ(en(TextId::ConfigTitle), en(TextId::MenuSettings));
  EXPECT_EQ(en(TextId::OptionsKey), "{}: " + en(TextId::OptionsTitle));
  EXPECT_NE(en(TextId::OptionsTitle), "Options") << "a second word for settings";
  // "1P" is Player 1: a count of players says players.
  EXPECT_NE(textIn(Language::English, TextId::RecordsPlayers, {"4"}), "4P");
  EXPECT_NE(textIn(Language::English, TextId::RecordsPlayers, {"4"}).find("player"), std::string::npos);
  // The records screen is left for the menu as well as for a new game.
  EXPECT_EQ(en(TextId::RecordsRestart).find("again"), std::string::npos);
}

class TextWidths : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    if (currentPresentation().fontTable().empty()) {
      ASSERT_TRUE(registerFonts(fontResourceRoot()));
    }
  }
  static double width(const std::string& text, const TextPlace& place, double extraScale = 1.0) {
    return plat::textWidth(text, fontHandle(place.font)) * place.scale * extraScale;
  }
};

TEST_F(TextWidths, EveryEnglishTextFitsItsPlace) {
  for (int i = 0; i < kTextCount; ++i) {
    const TextRow& row = textRow(static_cast<TextId>(i));
    const std::string en = withSamples(Language::English, row);
    const double w = width(en, row.place, row.enScale);
    EXPECT_GT(w, 0) << en;
    EXPECT_LE(w, row.place.maxWidth) << en << " (Japanese: " << withSamples(Language::Japanese, row) << ", "
                                     << width(withSamples(Language::Japanese, row), row.place) << " px)";
  }
}

TEST_F(TextWidths, TierNamesFitTheOnlineEdgeLine) {
  // Pickaxe and armour stand 48 px apart in 13 px type at 0.8.
  const TextPlace edge{3, 0.8, 44};
  for (int t = 0; t < kTierTextCount; ++t) {
    const TextRow& row = textRow(static_cast<TextId>(static_cast<int>(TextId::TierWood) + t));
    const std::string en = textIn(Language::English, row.id);
    EXPECT_LE(width(en, edge, row.enScale), edge.maxWidth) << en;
  }
}
