#include "client/input/config_screen.hpp"

bool updateConfigScreen() { return true; }
void drawConfigScreen() {}
