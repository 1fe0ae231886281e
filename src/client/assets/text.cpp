/*
 * Inert font hooks: registerFonts always reports false, and drawVersionLabel draws nothing.
 */
#include "client/assets/text.hpp"

bool registerFonts() { return false; }
void drawVersionLabel() {}
