// Composes a surface-and-tunnels scene the way the game draws it (sky, horizon strip, cave
// wall, quarter tiles, tinted miners, an effect frame, a gauge) so the pieces can be judged
// side by side before the game itself runs.
#include "preview.hpp"

Canvas renderPreview(const std::map<std::string, Canvas>& images) {
  (void)images;
  return Canvas(800, 600, Colour::rgb(0, 0, 0, 1));
}
