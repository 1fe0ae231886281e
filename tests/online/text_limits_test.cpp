// Text limits count characters: a Japanese name or chat line holds as many characters as a
// Latin one, and every field of the wire it travels through carries it whole.
#include <gtest/gtest.h>

#include <string>

#include "client/online/chat.hpp"
#include "client/online/online_menu.hpp"
#include "common/sjis.hpp"
#include "online_parts.hpp"
#include "platform/textbox.hpp"
#include "protocol/messages.hpp"

namespace {

std::string repeat(const std::string& ch, int n) {
  std::string s;
  for (int i = 0; i < n; ++i) s += ch;
  return s;
}

size_t chars(const std::string& utf8) {
  size_t n = 0;
  for (unsigned char c : utf8) n += (c & 0xC0) != 0x80;
  return n;
}

template <typename M>
M roundTrip(const M& m) {
  Packet p;
  encode(m, p);
  M back;
  EXPECT_TRUE(decode(Bytes(p.bytes.data(), p.size), back));
  return back;
}

}  // namespace

TEST(TextLimits, FieldsHoldTheirCountOfCharactersWhateverTheirWidth) {
  OnlineParts parts;
  OnlineClient& online = parts.online;
  struct Case {
    const char* what;
    TextField* field;
    int limit;
    std::string ch;  // typed ten times more than the limit allows
    size_t sjisBytes;
  };
  const Case cases[] = {
      {"name, kana", &online.menu.nameField, 64, "あ", 128},
      {"name, letters", &online.menu.nameField, 64, "A", 64},
      {"name, half-width kana", &online.menu.nameField, 64, "ｱ", 64},
      {"chat line, kanji", &online.chat.input, 100, "掘", 200},
      {"chat line, letters", &online.chat.input, 100, "d", 100},
      {"address", &online.menu.addressField, 50, "1", 50},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    c.field->destroy();
    c.field->activate();
    plat::typeIntoActiveBox(repeat(c.ch, c.limit + 10));
    const std::string text = c.field->text();
    EXPECT_EQ(text, repeat(c.ch, c.limit));
    EXPECT_EQ(utf8ToSjis(text).size(), c.sjisBytes);
    // Editing still works at the limit: one deleted, one more typed.
    plat::pressKeyInActiveBox(14);
    plat::typeIntoActiveBox("ZZ");
    EXPECT_EQ(chars(c.field->text()), static_cast<size_t>(c.limit));
    c.field->destroy();
  }
  TextField::releaseKeyboard();
}

// The server's console box is made the same way, with room for 100 characters.
TEST(TextLimits, APlatformBoxCountsCharacters) {
  const int box = plat::makeTextBox(100, true, false, false);
  ASSERT_GT(box, 0);
  plat::setActiveTextBox(box);
  plat::typeIntoActiveBox("say " + repeat("坑", 120));
  EXPECT_EQ(plat::textBoxText(box), "say " + repeat("坑", 96));
  plat::deleteTextBox(box);
}

TEST(TextLimits, TheWireCarriesTheLongestNameAndLineWhole) {
  const std::string name = repeat("鉱", kNameChars);
  const std::string line = repeat("掘", kChatLineChars);

  NameAnnounce announce;
  announce.slot = 3;
  announce.name = name;
  EXPECT_EQ(roundTrip(announce).name, name);

  PlayerLook look;
  look.hasName = true;
  look.name = name;
  EXPECT_EQ(roundTrip(look).name, name);

  Chat sent;
  sent.text = line;
  EXPECT_EQ(roundTrip(sent).text, line);

  // The server's relay appends the sender's name: the longest of both still fits.
  Chat relayed;
  relayed.text = line;
  relayed.hasName = true;
  relayed.name = name;
  const Chat back = roundTrip(relayed);
  EXPECT_EQ(back.text, line);
  EXPECT_EQ(back.name, name);

  ServerMessage said;
  said.text = repeat("告", 100);
  EXPECT_EQ(roundTrip(said).text, said.text);
}
