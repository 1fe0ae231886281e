// Dolvek, the game client.
#include "client/app/client_main.hpp"

int main(int argc, char** argv) { return runClient(argc, argv); }
