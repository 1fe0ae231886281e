/*
 * Defines the status overlay's draw function declared in its header.
 */
#include "client/core/status_overlay.hpp"

void drawStatusOverlay() {}
