// The client's online dispatcher fed with what a hostile or broken server could send, between
// the client's own frames (simulation and scene logic, no drawing).
#include <unistd.h>

#include <filesystem>
#include <string>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/input/input.hpp"
#include "client/game/game.hpp"
#include "client/game/game_view.hpp"
#include "client/game/objects/object_list.hpp"
#include "client/game/objects/player.hpp"
#include "client/game/world/map_draw.hpp"
#include "client/game/world/map_view.hpp"
#include "client/online/chat.hpp"
#include "client/online/online_client.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/online_session.hpp"
#include "client/online/votes.hpp"
#include "client/screens/scene.hpp"
#include "common/clock.hpp"
#include "common/random.hpp"
#include "fuzz/fuzz_input.hpp"

namespace {

ManualClock fuzzClock{5000};

// One client for the whole run, as a player's: made on the first input and never torn down.
ClientApp& fuzzClient() {
  static ClientApp* const client = [] {
    auto dir = std::filesystem::temp_directory_path() / ("dolvek_fuzz_client_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    auto* made = new ClientApp;
    made->input().assignDevices(0, false);
    made->input().applyKeyboardLayouts();
    setProcessClock(&fuzzClock);
    setupWorldMap(made->game());
    made->online().chat.logFolder = (dir / "log").string();
    return made;
  }();
  return *client;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  ClientApp& client = fuzzClient();
  seedRandom(7);
  client.scenes() = SceneState{};
  newWorldMap(client.game());
  client.game().createPlayers();
  client.game().view = GameViewState{};
  clearVote(client.online().votes);

  FuzzInput in(data, size);
  OnlineSession& session = client.online().session();
  // The server's answer to the join, as the link hands it on: a granted slot (the link turns
  // anything else into a refusal), and the difficulty and depth just as the wire carries them.
  int slot = in.byte() % MAX_SLOTS;
  int difficulty = in.byte();
  int deepest = static_cast<int16_t>(in.byte() | (in.byte() << 8));
  session.onJoined(slot, difficulty, deepest);

  // Frames are what an input costs: a cap keeps every input quick without hiding a path.
  int framesLeft = 60;
  while (!in.empty()) {
    uint8_t op = in.byte();
    if (op < 200 || framesLeft == 0) {
      size_t length = in.byte();
      if (op & 1) length += 256;  // room for the larger messages (map rows, blasts)
      auto bytes = in.take(length);
      if (!bytes.empty()) session.onMessage(bytes);  // the link never hands on an empty datagram
    } else {
      framesLeft -= 1;
      client.scenes().lateCount = 1;  // simulate, don't draw
      client.frame();
      client.app().loopFrame += 1;
      fuzzClock.advance(16 + op % 2);
    }
  }
  client.scenes().online = false;
  client.game().deleteAllObjects();
  return 0;
}
