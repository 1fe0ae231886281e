// The server's world: the shared map as it is, never drawn and always generating.
#pragma once
#include "world/map.hpp"

class CMapServer final : public CMap {};
