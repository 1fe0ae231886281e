// Keeps this client's copy of the world in step with the server's when datagrams are lost: it
// asks again, slowly and in turn, for the bands on screen and around the miners, and merges the
// answers without undoing the local miner's digs that the server has not confirmed yet.
#pragma once
#include <cstdint>
#include <span>
#include <vector>

class CMap;

// A cell of the world grid.
struct Cell {
  int column = 0;
  int row = 0;
  bool operator==(const Cell&) const = default;
};

class WorldSync {
 public:
  static constexpr int kRefreshEvery = 60;    // frames between two refresh requests
  static constexpr int kOverdueFrames = 45;   // an own dig unconfirmed this long puts its band first
  static constexpr int kPendingFrames = 180;  // an own dig is kept against the server's copy this long
  // Bands farther than this from the middle of the view are never refreshed: the ring of rows
  // may already hold other rows there.
  static constexpr int kWindowRows = 400;
  static constexpr int kMaxPending = 256;

  void reset();
  // Counts one frame of the online game; the pending digs age with it.
  void tick();
  int frame() const { return frame_; }

  // The local miner broke a cell and reported it (reportable: a lost report may be sent again),
  // or a blast of its bomb left the cell open (never reported again: blasts do not repeat).
  void ownBreak(Cell cell, bool reportable);
  // The server confirmed the local miner's break or blast: those cells are the server's now.
  void confirmed(Cell cell);
  bool isPending(Cell cell) const;
  size_t pendingCount() const { return pending_.size(); }

  // The band to ask again for in this frame, or −1. wanted holds the bands worth refreshing
  // (loaded, near the view), in any order and possibly repeated.
  int nextBand(std::vector<int> wanted);

  // Whether a band of rows lies close enough to the view's middle row to be merged.
  static bool nearView(int band, int viewMiddleRow);

  // Merges one band of the server's copy (whole rows of map.width ids, row by row) into map.
  // Own digs still pending keep their cell; a pending cell the server already holds as air
  // counts as confirmed, and one where it still holds a block is returned in toReport once so
  // the caller can report the break again (its first report was lost). The number of cells
  // changed.
  int merge(CMap& map, int firstRow, std::span<const uint8_t> ids, std::vector<Cell>* toReport);

 private:
  struct Pending {
    Cell cell;
    int since = 0;
    bool reported = false;  // already reported a second time, or never to be
    bool asked = false;     // its band was already asked for out of turn
  };
  void expire();

  int frame_ = 0;
  int countdown_ = 0;
  int lastBand_ = -1;
  std::vector<Pending> pending_;
};

// Drops a world event the network delivered twice: the same bytes again within half a second.
// The window stays well inside the shortest time after which a player can send the same event
// again (a bomb from the same cell, a second later).
class EchoFilter {
 public:
  static constexpr int kWindowFrames = 30;
  static constexpr size_t kKept = 32;

  void reset() { seen_.clear(); }
  // True when the bytes are new (and remembers them).
  bool fresh(std::span<const uint8_t> bytes, int frame);

 private:
  struct Seen {
    std::vector<uint8_t> bytes;
    int frame = 0;
  };
  std::vector<Seen> seen_;
};
