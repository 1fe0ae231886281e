// The client program: start-up, the main loop and shut-down.
#pragma once
#include <string>

int runClient(int argc, char** argv);

// The modal "Error!!" box for start-up problems; the caller carries on.
void showError(const std::string& message);
