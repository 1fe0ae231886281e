// ./save/keyconf.ini: the keyboard layouts, pad buttons and hot keys.
#pragma once
#include <string>

void loadKeyConfig(const std::string& path);
bool saveKeyConfig(const std::string& path);
