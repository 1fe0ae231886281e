// The player HUD: who draws it, the labels, the status panel (health colours and pulse,
// experience, bombs, frenzy, dig cursor) and the online edge lines.
#include <cmath>

#include "client/app/client_app.hpp"
#include "client/base/lang/texts.hpp"
#include "hud_fixture.hpp"

namespace {

constexpr int kGreen = static_cast<int>(plat::rgb(0, 255, 0));
constexpr int kYellow = static_cast<int>(plat::rgb(255, 255, 0));
constexpr int kRed = static_cast<int>(plat::rgb(255, 0, 0));
constexpr int kCyan = static_cast<int>(plat::rgb(0, 255, 255));
constexpr int kWhite = static_cast<int>(plat::rgb(255, 255, 255));

int colourOf(const Piece& p) { return static_cast<int>(p.text.colour); }

// The panel's health gauge: the outline piece drawn at y 96.
Piece healthOutline(const RecordingCanvas& c) {
  for (const Piece& p : c.named("gauge01_out_o")) {
    if (p.y1 == 96) return p;
  }
  ADD_FAILURE() << "no health gauge";
  return {};
}

// The name at the start of an edge line (the label over the miner reads the same in world
// coordinates).
Piece edgeName(const RecordingCanvas& c, const std::string& name) {
  for (const Piece& p : c.named(name)) {
    if (!p.text.world) return p;
  }
  ADD_FAILURE() << "no edge line for " << name;
  return {};
}

}  // namespace

TEST_F(HudTest, WhoDrawsAndTheWaitingSlots) {
  CPlayer& waiting = game.player(0);  // keyboard source 0, not joined
  waiting.x = 300;
  waiting.y = -200;

  client->scenes().scene = MainMenu;
  EXPECT_TRUE(draw(waiting).empty());
  EXPECT_TRUE(draw(game.player(1)).empty()) << "a slot nobody steers shows nothing";

  client->scenes().scene = Lobby;
  draw(waiting);
  ASSERT_EQ(canvas.pieces.size(), 1u) << "no invitation before the game runs";
  const Piece label = canvas.textOf("1P");
  EXPECT_TRUE(label.text.world);
  EXPECT_EQ(label.x1, 300);
  EXPECT_EQ(label.y1, -232);
  EXPECT_EQ(label.text.font, 1);
  // Shade ⌊sin(⌊age/3⌋)·30 + 128⌋ of the cyan slot 0: age 7 → sin 2.
  waiting.age = 7;
  draw(waiting);
  const int shade = static_cast<int>(std::floor(std::sin(2.0) * 30 + 128));
  EXPECT_EQ(colourOf(canvas.textOf("1P")), static_cast<int>(plat::rgb(shade, 255, 255)));

  client->scenes().scene = Playing;
  draw(waiting);
  EXPECT_EQ(canvas.textOf("いつでも").x1, 106);
  EXPECT_EQ(canvas.textOf("いつでも").y1, 34);
  EXPECT_EQ(canvas.textOf("参加可能").y1, 74);
  EXPECT_EQ(canvas.textOf("参加可能").text.align, 0);
}

TEST_F(HudTest, LabelIsHeldOnScreenForTheLivingOnly) {
  CPlayer& p = miner(2);
  struct Case {
    double y;
    bool defeated;
    double labelY;
  } cases[] = {
      // A miner steered here has its health bar over its head: the label sits 30 px higher.
      {camY + 300, false, camY + 244},                                   // inside: 56 px over the head
      {camY + 130, false, camY + 120},                                   // would lie above camY + 120
      {camY - 900, false, camY + 120}, {camY + 700, false, camY + 584},  // would lie below camY + 584
      {camY - 900, true, camY - 926},                                    // a body's label follows it off screen
      {camY + 700, true, camY + 674},
  };
  for (const Case& c : cases) {
    p.y = c.y;
    p.defeated = c.defeated;
    draw(p);
    const Piece label = canvas.textOf("3P");
    EXPECT_EQ(label.y1, c.labelY) << c.y << (c.defeated ? " defeated" : "");
    EXPECT_EQ(label.text.font, 3);
    EXPECT_EQ(label.look.alpha, 150);
    EXPECT_TRUE(label.look.filtered);
    // Player colour of shade 128, or −128 for a body: slot 2 is yellow.
    EXPECT_EQ(colourOf(label), static_cast<int>(c.defeated ? plat::rgb(127, 127, 0) : plat::rgb(255, 255, 128)));
  }

  // After a reset, set-down or revival the label grows and bounces.
  p.defeated = false;
  p.y = camY + 300;
  p.nameBounce = 100;
  p.age = 5;
  draw(p);
  const Piece bouncing = canvas.textOf("3P");
  EXPECT_EQ(bouncing.text.font, 1);
  EXPECT_EQ(bouncing.look.alpha, 220);
  EXPECT_NEAR(bouncing.y1, camY + 228 - std::fabs(std::sin((18 + 5) * 5 * M_PI / 180)) * 32, 1e-9)
      << "the large label clears the bar by more";
}

TEST_F(HudTest, DefeatedPanelSaysDeadAndNothingElse) {
  CPlayer& p = miner(1);
  p.defeated = true;
  p.bombs = 3;
  draw(p);
  const Piece dead = canvas.textOf("DEAD");
  EXPECT_EQ(dead.x1, 300);
  EXPECT_EQ(dead.y1, 34);
  EXPECT_EQ(dead.scale, 1.2);
  EXPECT_EQ(dead.text.font, 4);
  EXPECT_EQ(colourOf(dead), static_cast<int>(plat::rgb(180, 50, 50)));
  EXPECT_EQ(canvas.pieces.size(), 2u) << "the label and DEAD";
}

TEST_F(HudTest, HealthColourThresholdsAndTheLowHealthPulse) {
  CPlayer& p = miner(0);
  p.maxHp = 150;
  struct Case {
    double ratio;
    int colour;
    int headAlpha;
  } cases[] = {{1.0, kGreen, 200},   {0.67, kGreen, 200},  {0.6666, kYellow, 200}, {0.5, kYellow, 220},
               {0.34, kYellow, 220}, {1.0 / 3, kRed, 220}, {0.29, kRed, 255},      {0.01, kRed, 255}};
  for (const Case& c : cases) {
    p.hp = c.ratio * p.maxHp;
    p.hudBlink = 0;
    draw(p);
    EXPECT_EQ(healthOutline(canvas).tint(), c.colour) << c.ratio;
    const std::string figure = std::to_string(static_cast<int>(std::floor(p.hp + 0.5)));
    const Piece numbers = canvas.textOf(figure + " / 150");
    EXPECT_EQ(colourOf(numbers), c.colour) << c.ratio;
    EXPECT_EQ(numbers.x1, 100);
    EXPECT_EQ(numbers.y1, 98);
    // Over the head: the same tint, fainter while health is high.
    const Piece headFill = canvas.named("gauge01_val_mid").back();
    EXPECT_EQ(headFill.tint(), c.colour) << c.ratio;
    EXPECT_EQ(headFill.look.alpha, c.headAlpha) << c.ratio;
    EXPECT_NEAR(headFill.x2 - headFill.x1, 44 * c.ratio, 1e-9);
    EXPECT_EQ(headFill.y1, p.y - camY - 48);
  }

  // At 30 % the red falls by 6 a frame from 255 to 75, then starts again.
  p.hp = 45;
  p.hudBlink = 0;
  for (int frame = 0; frame < 33; ++frame) {
    draw(p);
    const Piece gauge = healthOutline(canvas);
    EXPECT_EQ(gauge.look.tintR, frame <= 30 ? 255 - 6 * frame : 255 - 6 * (frame - 31)) << frame;
    EXPECT_EQ(gauge.look.tintG, 0);
  }
  p.hp = 150;
  draw(p);
  EXPECT_EQ(p.hudBlink, 0) << "recovered health stops the pulse";
}

TEST_F(HudTest, ExperienceLinesAndMaximumForEachPieceSeparately) {
  CPlayer& p = miner(3);  // panel at 700
  struct Case {
    int pickTier, pickExp, armourTier, armourExp;
    const char* pickText;
    const char* armourText;
    double pickFill, armourFill;
  } cases[] = {
      {12, 777, 3, 54, "MAXIMUM!!", "Exp 54 / 108", 96, 48},
      {2, 21, 12, 0, "Exp 21 / 63", "MAXIMUM!!", 32, 96},
      {1, 63, 1, 0, "Exp 63 / 30", "Exp 0 / 30", 96, 0},  // a surplus waiting for the next ore
      {11, 720, 0, 0, "Exp 720 / 1440", "Exp 0 / 9", 48, 0},
  };
  for (const Case& c : cases) {
    p.pickTier = c.pickTier;
    p.pickExp = c.pickExp;
    p.armourTier = c.armourTier;
    p.armourExp = c.armourExp;
    draw(p);
    const Piece pick = canvas.textOf(c.pickText);
    EXPECT_EQ(pick.x1, 706);
    EXPECT_EQ(pick.y1, 17);
    const Piece armour = canvas.textOf(c.armourText);
    EXPECT_EQ(armour.y1, 57);
    EXPECT_EQ(colourOf(armour), static_cast<int>(plat::rgb(220, 220, 180)));
    // The thin fills: 96 px wide at most, at y 18 and 58; this fourth panel's stop 6 px short of
    // the window's edge, so they are 88 px long and fill in proportion.
    std::vector<Piece> fills;
    for (const Piece& f : canvas.named("gauge01_val_mid")) {
      if (f.y2 - f.y1 == 10) fills.push_back(f);
    }
    ASSERT_EQ(fills.size(), 2u);
    EXPECT_EQ(fills[0].y1, 18);
    EXPECT_NEAR(fills[0].x2 - fills[0].x1, c.pickFill * 88 / 96, 1e-9) << c.pickText;
    EXPECT_EQ(fills[1].y1, 58);
    EXPECT_NEAR(fills[1].x2 - fills[1].x1, c.armourFill * 88 / 96, 1e-9) << c.armourText;
    EXPECT_LE(fills[0].x1 + 88, 794);
    EXPECT_EQ(fills[0].look.alpha, 180);
    EXPECT_EQ(fills[0].tint(), kYellow);
  }
  // Material names right-aligned left of the centre, the piece's word to the right.
  const Piece name = canvas.textOf("オリハル");
  EXPECT_EQ(name.x1, 694);
  EXPECT_EQ(name.y1, 30);
  EXPECT_EQ(name.text.align, 1);
  EXPECT_EQ(canvas.textOf("ピッケル").x1, 706);
  EXPECT_EQ(canvas.textOf("アーマー").y1, 74);
}

TEST_F(HudTest, BombsInRowsOfTenMovedDownByAFrenzy) {
  CPlayer& p = miner(1);  // panel at 300
  p.bombs = 11;
  for (int frenzy : {0, 450}) {
    p.frenzy = frenzy;
    p.frenzyLength = 900;
    draw(p);
    const std::vector<Piece> icons = canvas.named("bomb01");
    ASSERT_EQ(icons.size(), 11u);
    const double rowY = frenzy > 0 ? 136 : 120;
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(icons[static_cast<size_t>(i)].x1, 300 - 96 + 16 * i);
      EXPECT_EQ(icons[static_cast<size_t>(i)].y1, rowY);
    }
    EXPECT_EQ(icons[10].x1, 204) << "the eleventh starts the second row";
    EXPECT_EQ(icons[10].y1, rowY + 14);
  }
  // The frenzy gauge takes the first row's place, cyan and half full.
  const Piece frenzyFill = canvas.named("gauge01_val_mid").at(4);
  EXPECT_EQ(frenzyFill.x1, 236);
  EXPECT_EQ(frenzyFill.y1, 120);
  EXPECT_EQ(frenzyFill.x2, 300);
  EXPECT_EQ(frenzyFill.tint(), kCyan);
  const Piece label = canvas.textOf("Frenzy");
  EXPECT_EQ(label.y1, 122);
  EXPECT_EQ(colourOf(label), kCyan);
  EXPECT_EQ(canvas.named("gauge01_out_l").back().x1, 220) << "caps outside the 128 px bar";
  EXPECT_EQ(canvas.named("gauge01_out_r").back().x1, 364);
}

TEST_F(HudTest, CursorNamesTheBlockByWhatDiggingItWouldDo) {
  CPlayer& p = miner(0);
  camY = 0;
  p.x = 6 * 32 + 16;
  p.y = 5 * 32 + 16;
  p.aim = kAimRight;  // the cell (7, 5)
  struct Case {
    uint8_t block;
    int pickTier, armourTier, frenzy;
    int colour, alpha, cursorAlpha;
  } cases[] = {
      {kBlockRevive, 0, 0, 0, kCyan, 200, 150},
      {kBlockCopper, 5, 1, 0, kYellow, 200, 150},  // ore 2 above armour tier 1
      {kBlockBauxite, 5, 1, 0, kGreen, 200, 150},  // ore 1 goes to healing
      {kBlockHardRock, 0, 0, 0, static_cast<int>(plat::rgb(250, 0, 0)), 200, 150},
      {kBlockHardRock, 0, 0, 60, kWhite, 120, 150},  // a frenzy lifts the power to 3
      {kBlockStone, 0, 0, 0, kWhite, 120, 150},
      {kBlockWater, 0, 0, 0, static_cast<int>(plat::rgb(180, 180, 180)), 200, 60},
      {kBlockBedrock, 0, 0, 0, static_cast<int>(plat::rgb(250, 0, 0)), 200, 150},  // stays once set
  };
  for (const Case& c : cases) {
    map->setBlock(7, 5, c.block);
    p.pickTier = c.pickTier;
    p.armourTier = c.armourTier;
    p.frenzy = c.frenzy;
    draw(p);
    const std::string name = map->blockType(c.block).name;
    const Piece text = canvas.textOf(name);
    EXPECT_EQ(colourOf(text), c.colour) << name;
    EXPECT_EQ(text.look.alpha, c.alpha) << name;
    EXPECT_TRUE(text.text.world);
    EXPECT_EQ(text.x1, 7 * 32 + 16);
    EXPECT_EQ(text.y1, 5 * 32 + 16);
    EXPECT_EQ(text.scale, 0.85);
    const Piece cursor = canvas.named("cursor01").at(0);
    EXPECT_EQ(cursor.look.alpha, c.cursorAlpha) << name;
    EXPECT_EQ(cursor.tint(), static_cast<int>(plat::rgb(0, 191, 191)));
    EXPECT_EQ(cursor.x1, 7 * 32);
    EXPECT_EQ(cursor.y1, 5 * 32);
  }

  // Air: a faint cursor and no name.
  p.aim = kAimLeft;
  const size_t before = draw(p).size();
  EXPECT_EQ(canvas.named("cursor01").at(0).look.alpha, 60);
  EXPECT_EQ(canvas.named("cursor01").at(0).x1, 5 * 32);
  EXPECT_EQ(canvas.named(map->blockType(kBlockAir).name).size(), 0u);
  map->setBlock(5, 5, kBlockStone);
  EXPECT_EQ(draw(p).size(), before + 1);
}

TEST_F(HudTest, OnlineLocalPanelInTheMiddleAndRemoteLabels) {
  goOnline(2);
  CPlayer& local = game.player(2);
  local.joined = true;
  local.name = "ほり";
  local.nameBounce = 50;
  CPlayer& remote = game.player(5);
  remote.remote = true;
  remote.joined = true;
  remote.name = "Zed";
  remote.nameBounce = 50;

  EXPECT_TRUE(draw(game.player(0)).empty()) << "an empty slot of an online game";

  draw(local);
  EXPECT_EQ(canvas.named("ほり").at(0).text.font, 1) << "the own label bounces";
  EXPECT_EQ(canvas.named("ほり").size(), 2u) << "the label and the edge line";
  EXPECT_NE(canvas.textAt(394, 30), nullptr) << "the one panel sits at 400";
  EXPECT_EQ(canvas.named("gauge01_out_o").size(), 4u) << "the edge line's gauge and the panel's three";

  draw(remote);
  EXPECT_EQ(canvas.named("Zed").size(), 2u) << "the label and the edge line";
  EXPECT_EQ(canvas.named("Zed")[0].text.font, 3) << "remote copies never bounce";
  EXPECT_TRUE(canvas.named("ピッケル").empty()) << "no panel for another player";

  // The own miner before it joins: its edge line only.
  local.joined = false;
  draw(local);
  ASSERT_EQ(canvas.pieces.size(), 1u);
  EXPECT_EQ(canvas.pieces[0].look.alpha, 110);
}

TEST_F(HudTest, EdgeLinesOfEightOnlinePlayers) {
  goOnline(0);
  for (int s = 0; s < 8; ++s) {
    CPlayer& p = game.player(s);
    p.remote = s != 0;
    p.joined = true;
    p.name = "P" + std::to_string(s);
    p.y = 1000;
    p.maxHp = 200;
    p.hp = 150;
  }
  const int rows[] = {20, 20, 76, 76, 132, 132, 188, 188};
  for (int s = 0; s < 8; ++s) {
    draw(game.player(s));
    const Piece name = edgeName(canvas, "P" + std::to_string(s));
    EXPECT_EQ(name.x1, s % 2 ? 790 : 10) << s;
    EXPECT_EQ(name.y1, rows[s]) << s;
    EXPECT_EQ(name.text.align, s % 2 ? 1 : -1) << s;
  }
  const EdgeOrigin last = edgeOrigin(7);
  EXPECT_EQ(last.x, 790);
  EXPECT_EQ(last.y, 188);

  // Right side: the bar stands left of the edge and its fill grows from the right end.
  CPlayer& right = game.player(3);
  right.hp = 50;
  right.bombs = 4;
  right.pickTier = 4;
  right.armourTier = 2;
  right.y = 1000 + 800;  // 800 px deeper than the local miner
  right.ping = 87;
  draw(right);
  const Piece fill = canvas.named("gauge01_val_mid").at(0);
  EXPECT_EQ(fill.x1, 662 + 96);
  EXPECT_EQ(fill.x2, 790);
  EXPECT_EQ(fill.y1, 87);
  EXPECT_EQ(fill.tint(), kRed);
  EXPECT_EQ(canvas.textOf("50").x1, 784);
  EXPECT_EQ(canvas.textOf("50").y1, 91);
  EXPECT_EQ(canvas.textOf("テツ").x1, 742);
  EXPECT_EQ(canvas.textOf("ドウ").x1, 790);
  EXPECT_EQ(canvas.textOf("4").x1, 690);
  EXPECT_EQ(canvas.textOf("4").text.align, 1);
  const Piece icon = canvas.named("bomb01").at(0);
  EXPECT_EQ(icon.kind, Piece::Scaled);
  EXPECT_EQ(icon.x1, 666);
  EXPECT_EQ(icon.scale, 0.6);
  const Piece depth = canvas.textOf("57m");
  EXPECT_EQ(depth.x1, 656);
  EXPECT_EQ(colourOf(depth), static_cast<int>(plat::rgb(255, 205, 155))) << "redder the deeper";
  EXPECT_TRUE(canvas.named("87").empty()) << "ping only with the overlay";

  client->app().overlayVisible = true;
  right.y = 1000 - 2000;
  draw(right);
  const Piece ping = canvas.textOf("87");
  EXPECT_EQ(ping.x1, 662);
  EXPECT_EQ(ping.text.align, -1);
  EXPECT_EQ(ping.look.alpha, 100);
  EXPECT_EQ(colourOf(canvas.textOf("0m")), static_cast<int>(plat::rgb(55, 155, 255)))
      << "bluer the higher; the grass reads 0 m like the depth label";

  // Left side: the fill grows from the left edge of the bar.
  draw(game.player(0));
  const Piece leftFill = canvas.named("gauge01_val_mid").at(0);
  EXPECT_EQ(leftFill.x1, 10);
  EXPECT_EQ(leftFill.x2, 106);
  EXPECT_EQ(leftFill.tint(), kGreen);
  EXPECT_EQ(colourOf(canvas.textOf("32m")), kWhite) << "the local miner's own depth, in metres like the depth label";

  // A body: faint name, DEAD, nothing more but the ping.
  CPlayer& body = game.player(4);
  body.defeated = true;
  body.hp = -20;
  draw(body);
  EXPECT_EQ(edgeName(canvas, "P4").look.alpha, 110);
  EXPECT_EQ(canvas.textOf("DEAD").x1, 16);
  EXPECT_TRUE(canvas.named("gauge01_val_mid").empty());
  EXPECT_TRUE(canvas.named("bomb01").empty());
  EXPECT_EQ(canvas.pieces.size(), 4u) << "label, name, DEAD, ping";
}

TEST_F(HudTest, EdgeBarTintDuringAFrenzy) {
  goOnline(0);
  CPlayer& p = game.player(1);
  p.remote = true;
  p.joined = true;
  p.maxHp = 300;
  p.frenzy = 100;
  p.hp = 150;
  draw(p);
  EXPECT_EQ(canvas.named("gauge01_val_mid").at(0).tint(), kCyan);
  p.hp = 60;
  const int expected[][2] = {{255, 127}, {249, 124}, {243, 121}};
  for (const auto& e : expected) {
    draw(p);
    const Piece fill = canvas.named("gauge01_val_mid").at(0);
    EXPECT_EQ(fill.look.tintR, e[0]);
    EXPECT_EQ(fill.look.tintG, e[1]);
  }
  // Without the frenzy the red pulse goes on with the same counter.
  p.frenzy = 0;
  draw(p);
  EXPECT_EQ(canvas.named("gauge01_val_mid").at(0).tint(), static_cast<int>(plat::rgb(237, 0, 0)));
  EXPECT_EQ(p.edgeBlink, 4);
  p.hp = 250;
  draw(p);
  EXPECT_EQ(canvas.named("gauge01_val_mid").at(0).tint(), kGreen);
  EXPECT_EQ(p.edgeBlink, 0);
}

TEST_F(HudTest, EnglishWordsInTheSamePlaces) {
  struct English {
    English() { setLanguage(Language::English); }
    ~English() { setLanguage(Language::Japanese); }
  } english;
  CPlayer& waiting = game.player(0);
  client->scenes().scene = Playing;
  draw(waiting);
  EXPECT_EQ(canvas.textOf("Free slot").y1, 34);
  EXPECT_EQ(canvas.textOf("Join any time").y1, 74);

  CPlayer& p = miner(3);
  p.pickTier = 11;
  p.armourTier = 13;
  p.x = 6 * 32 + 16;
  p.y = 5 * 32 + 16;
  p.aim = kAimRight;
  map->setBlock(7, 5, kBlockDiamond);
  draw(p);
  EXPECT_EQ(canvas.textOf("Orichalcum").x1, 694);
  EXPECT_DOUBLE_EQ(canvas.textOf("Orichalcum").scale, tierNameScale(11)) << "the long name drawn a little smaller";
  EXPECT_LT(tierNameScale(11), 1.0);
  EXPECT_EQ(canvas.textOf("Drillpick").y1, 70);
  EXPECT_EQ(canvas.textOf("Pickaxe").x1, 706);
  EXPECT_EQ(canvas.textOf("Armour").y1, 74);
  EXPECT_EQ(canvas.textOf("Diamond").x1, 7 * 32 + 16);
  EXPECT_EQ(canvas.named("ピッケル").size(), 0u);
}
