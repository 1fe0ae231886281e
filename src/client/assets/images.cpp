#include "client/assets/images.hpp"

void loadImages() {}
void makeSpriteSets() {}
