// The show on the title: starting it, leaving it, and what is drawn over it.
#include "client/screens/attract.hpp"

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/game/computer/computer_seats.hpp"
#include "client/game/game.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/screens/client_parts.hpp"
#include "client/screens/first_game_tips.hpp"
#include "client/screens/scene.hpp"
#include "client/screens/title_scene.hpp"
#include "platform/draw.hpp"

namespace {
// An ended game stays in view this long before the next one starts.
constexpr int kEndShownFrames = 300;

void startShow(ClientParts& client) {
  TitleState& t = client.title();
  t.idleFrames = 0;
  t.attract = true;
  // Nobody is learning the game here: no tips over the show.
  client.tips().allowed = false;
  removeAllComputerMiners(client.game());
  // A fresh world from the lobby; the miners join from there by themselves.
  client.sceneMachine().newWorld(false);
  for (int i = 0; i < kAttractMiners; ++i) addComputerMiner(client.game(), true);
}
}  // namespace

bool anyInputThisFrame(const InputState& input, const MenuMouseState& menuMouse) {
  if (menuMouse.mouse.clicked || menuMouse.mouse.moved) return true;
  for (int count : input.keyCounts)
    if (count == 1) return true;
  for (int pad = 0; pad < input.padCount && pad < kPads; ++pad)
    for (int count : input.padCounts[static_cast<size_t>(pad)])
      if (count == 1) return true;
  return false;
}

void stepTitleIdle(ClientParts& client) {
  TitleState& t = client.title();
  if (client.app().exhibitionMode || anyInputThisFrame(client.input(), client.menuMouse())) {
    t.idleFrames = 0;
    return;
  }
  if (++t.idleFrames >= kAttractIdleFrames) startShow(client);
}

Transition stepAttract(ClientParts& client, bool ended) {
  TitleState& t = client.title();
  if (anyInputThisFrame(client.input(), client.menuMouse())) {
    t.attract = false;
    t.idleFrames = 0;
    client.tips().allowed = true;
    removeAllComputerMiners(client.game());
    // The title comes back at once: the show's pop-ups and dust go with its world.
    client.game().particles.deleteAll();
    return Transition::newWorld(true);
  }
  if (ended && client.scenes().sceneFrame >= kEndShownFrames) startShow(client);
  return Transition::stay();
}

void drawAttract(ClientParts& client) {
  drawText(400, 150, plat::rgb(255, 255, 255), fontHandle(2), 0, 1.5, 1.5, "Dolvek");
  drawKeyHints({tr(TextId::AttractHint, {tr(TextId::AttractAnyKey)})});
}
