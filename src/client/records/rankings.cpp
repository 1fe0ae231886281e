#include "client/records/rankings.hpp"

void loadRankings() {}
void saveRankings() {}
void clearRecordGuard() {}
