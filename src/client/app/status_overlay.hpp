// The status overlay toggled by the info key: frame rate and traffic figures.
#pragma once

struct AppState;
struct SceneState;

void drawStatusOverlay(const AppState& app, const SceneState& scenes);
