// Dolvek_Server: the dedicated server for online games.
#include "server/server_app.hpp"

int main(int argc, char** argv) { return runServerProgram(argc, argv); }
