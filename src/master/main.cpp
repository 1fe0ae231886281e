// Dolvek_Master: the list of public servers that game servers register with.
#include "master/master_app.hpp"

int main(int argc, char** argv) { return runMasterProgram(argc, argv); }
