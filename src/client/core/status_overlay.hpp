// The status overlay toggled by the info key: frame rate and traffic figures.
#pragma once

void drawStatusOverlay();
