/*
 * Loading leaves all settings unchanged; saving writes nothing and returns true.
 */
#include "client/input/key_config.hpp"

void loadKeyConfig(const std::string&) {}
bool saveKeyConfig(const std::string&) { return true; }
