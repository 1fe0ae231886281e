// The scene machine as the game's host: the stage is the scene, a join starts play, and the end
// of a game turns to the defeat or world-end screen.
#pragma once
#include <memory>

#include "client/game/game_host.hpp"

struct SceneState;
class SceneMachine;

// The host over a client's scene state and the machine that changes it.
std::unique_ptr<GameHost> makeSceneHost(SceneState& scenes, SceneMachine& machine);
