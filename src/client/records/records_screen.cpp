#include "client/records/records_screen.hpp"

void updateRecordsScreen() {}
void drawRecordsScreen() {}
