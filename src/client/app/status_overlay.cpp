/*
 * Draws debug figures in the lower-left corner of the screen. The frame rate is always shown, and
 * the send and receive rates in KiB/s only when online. The renderer line moves up when the
 * traffic lines take its row.
 */
#include "client/app/status_overlay.hpp"

#include <cstdio>
#include <string>

#include "client/app/client_app.hpp"
#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/screens/scene.hpp"
#include "platform/window.hpp"

namespace {
std::string figure(const char* label, double value, const char* unit) {
  char buf[64];
  // Two decimals: 3072 bytes per second divided by 1024 shows as "SEND : 3.00 KiB/s"; longer text
  // is cut to fit the 64-byte buffer.
  std::snprintf(buf, sizeof buf, "%s%.2f%s", label, value, unit);
  return buf;
}
}  // namespace

void drawStatusOverlay(const AppState& app, const SceneState& scenes) {
  const plat::Color white = plat::rgb(255, 255, 255);
  drawDefaultText(0, 584, figure("FPS : ", app.shownFps, ""), white);
  // Above the key hints at the foot of the screen.
  int y = 552;
  if (scenes.online) {
    drawDefaultText(0, 568, figure("SEND : ", scenes.sentPerSecond / 1024.0, " KiB/s"), white);
    drawDefaultText(0, 552, figure("RECV : ", scenes.recvPerSecond / 1024.0, " KiB/s"), white);
    // RECV now holds row 552, so the renderer line moves up two rows of 16.
    y = 520;
  }
  std::string renderer = "RENDERER : " + plat::rendererName();
  if (!plat::avoidedGlRenderer().empty()) renderer += " (OpenGL is " + plat::avoidedGlRenderer() + ")";
  drawDefaultText(0, y, renderer, white);
}
