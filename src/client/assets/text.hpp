// The game font in six sizes and outlined, aligned text drawing.
#pragma once

bool registerFonts();
void drawVersionLabel();
