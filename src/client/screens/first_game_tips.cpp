// When each first-game tip comes, how long it stays, and its panel over the game.
#include "client/screens/first_game_tips.hpp"

#include <algorithm>

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "client/base/options/options_file.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/player.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/scene.hpp"
#include "platform/draw.hpp"

namespace {

// Indexed by the Tip value, so this order must match the Tip enumeration.
constexpr TextId kTipTexts[kTipCount] = {TextId::TipDrain, TextId::TipOre, TextId::TipDiamond, TextId::TipHardCell,
                                         TextId::TipRevive};

// The panel sits low, above the key hints, unless a miner stands there; then under the status
// panels at the top.
constexpr int kLowY = 470;
constexpr int kHighY = 170;
// The panel reaches this far above and below its centre y.
constexpr int kPanelHalfHeight = 30;

// A joined miner still in play: not defeated and not at the end.
bool playing(const CPlayer& p) { return p.joined && !p.defeated && !p.reachedEnd; }

// Dig held on a cell the pickaxe cannot break.
bool diggingTooHard(const CPlayer& p, const InputState& input) {
  // Counts only while dig is held and the miner has an input binding.
  if (p.input == nullptr || input.actionCount(*p.input, kActionDig, false) <= 0) return false;
  const CMap& map = p.game.objectMap();
  const PixelPoint target = p.digTarget();
  const BlockType& block = map.blockType(map.blockAtPixel(target.x, target.y));
  // A cell with kind above 0 whose minPower is over the miner's dig power counts as too hard.
  return block.kind > 0 && block.minPower > p.digPower();
}

// True when a joined miner's screen y, with 40 pixels of margin either way, overlaps the panel.
// E.g. with y = 470 the panel spans 440–500, and a miner at screen y 420 reaches 460, so it
// covers.
bool panelCoversAMiner(const Game& game, int y) {
  for (const CPlayer* p : game.players) {
    if (p == nullptr || !p->joined) continue;
    const double sy = p->y - game.cameraY();
    if (sy + 40 >= y - kPanelHalfHeight && sy - 40 <= y + kPanelHalfHeight) return true;
  }
  return false;
}

}  // namespace

std::string tipText(Tip tip) { return tr(kTipTexts[static_cast<int>(tip)]); }

// Tips are on unless the options file says otherwise.
void FirstGameTips::load(const COptionsFile& options) { enabled = options.getBool(kTipsOptionKey, true); }

// The choice is saved; turning tips off also drops the tip on screen.
void FirstGameTips::setEnabled(COptionsFile& options, bool on) {
  enabled = on;
  options.setBool(kTipsOptionKey, on);
  if (!on) current = -1;
}

// Every tip can come once more in the new game.
void FirstGameTips::newGame() {
  due.fill(false);
  shown.fill(false);
  current = -1;
  frames = 0;
  hardCellFrames = 0;
}

// Only ever sets due flags and never clears them; newGame does that. Only joined miners count:
// those in play feed the tip checks, and defeated ones are counted for the revive tip.
void FirstGameTips::watch(const Game& game, const InputState& input, int sceneFrame) {
  if (!game.playersCreated()) return;
  int alive = 0, down = 0;
  bool hard = false;
  for (const CPlayer* p : game.players) {
    if (p == nullptr || !p->joined) continue;
    if (!playing(*p)) {
      down += p->defeated ? 1 : 0;
      continue;
    }
    alive += 1;
    if (p->hp < p->maxHp * kDrainTipHealth) due[static_cast<int>(Tip::Drain)] = true;
    if (p->pickExp > 0 || p->armourExp > 0 || p->pickTier > 0 || p->armourTier > 0)
      due[static_cast<int>(Tip::Ore)] = true;
    if (p->frenzy > 0) due[static_cast<int>(Tip::Diamond)] = true;
    hard = hard || diggingTooHard(*p, input);
  }
  if (alive > 0 && sceneFrame >= kDrainTipFrame) due[static_cast<int>(Tip::Drain)] = true;
  // The too-hard dig must last kHardCellFrames frames in a row; a single frame without it starts
  // the count again.
  hardCellFrames = hard ? hardCellFrames + 1 : 0;
  if (hardCellFrames >= kHardCellFrames) due[static_cast<int>(Tip::HardCell)] = true;
  // The revive tip needs one miner down while another is still playing.
  if (alive > 0 && down > 0) due[static_cast<int>(Tip::Revive)] = true;
}

// Shows each due tip once per game, lowest index first, for kTipFrames frames. frames restarts
// when a tip hides and after newGame, so kTipGapFrames must pass before the first tip and between
// any two.
void FirstGameTips::advance() {
  frames += 1;
  if (current >= 0) {
    if (frames < kTipFrames) return;
    current = -1;
    frames = 0;
    return;
  }
  if (frames < kTipGapFrames) return;
  for (int t = 0; t < kTipCount; ++t) {
    if (!due[t] || shown[t]) continue;
    current = t;
    shown[t] = true;
    frames = 0;
    return;
  }
}

// Does nothing while tips are off, not allowed or online. The hide key works only while a tip is
// on screen and turns tips off for good through the options file.
void updateFirstGameTips(ClientParts& client) {
  FirstGameTips& tips = client.tips();
  if (!tips.enabled || !tips.allowed || client.scenes().online) return;
  tips.watch(client.game(), client.input(), client.scenes().sceneFrame);
  tips.advance();
  if (tips.current >= 0 && !client.app().textInputActive && client.input().keyCount(kHideTipsKey) == 1)
    tips.setEnabled(client.options(), false);
}

void drawFirstGameTips(ClientParts& client) {
  const FirstGameTips& tips = client.tips();
  if (tips.current < 0 || !tips.enabled || !tips.allowed || client.scenes().online) return;
  // The panel moves up to kHighY when it would cover a miner at the low position.
  const int y = panelCoversAMiner(client.game(), kLowY) ? kHighY : kLowY;
  const std::string text = tipText(static_cast<Tip>(tips.current));
  const std::string hide = tr(TextId::TipHide, {keyName(kHideTipsKey)});
  const int font = fontHandle(0);
  int half = 0, dy = 0, hideHalf = 0, hideDy = 0;
  textOffsets(font, 0, 0.9, 0.9, text, &half, &dy);
  textOffsets(font, 0, 0.7, 0.7, hide, &hideHalf, &hideDy);
  // The panel is as wide as the wider of its two lines, plus 14 pixels each side.
  half = std::max(half, hideHalf);
  // Fades in over the first frames so it does not jump at the player.
  const int alpha = std::min(180, tips.frames * 12);
  plat::setBlend(plat::Blend::Alpha, alpha);
  plat::fillRect(400 - half - 14, y - kPanelHalfHeight, 400 + half + 14, y + kPanelHalfHeight, plat::rgb(10, 20, 40));
  plat::setBlend(plat::Blend::Alpha, std::min(255, tips.frames * 17));
  drawText(400, y - 10, plat::rgb(255, 240, 170), font, 0, 0.9, 0.9, text);
  drawText(400, y + 14, plat::rgb(190, 190, 190), font, 0, 0.7, 0.7, hide);
  // Blending goes back to none so later drawing is not faded.
  plat::setBlend(plat::Blend::None, 255);
}
