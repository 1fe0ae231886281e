// The four ranking tables, one per difficulty, and their files in ./save.
#pragma once

void loadRankings();
void saveRankings();
void clearRecordGuard();
