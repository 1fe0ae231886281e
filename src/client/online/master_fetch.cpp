// The worker that reads the kept list and asks the masters.
#include "client/online/master_fetch.hpp"

#include "common/file_io.hpp"

// The constructor installs the default HTTP getter.
MasterFetch::MasterFetch() { setGetter(nullptr); }

void MasterFetch::setGetter(Getter g) {
  if (!g) {
    g = [](const std::string& url, const std::atomic<bool>& cancel) {
      // The default getter does one platform GET per master with a 10 s timeout and the list's
      // byte limit, and watches the cancel flag.
      return plat::httpGet(url, kTimeoutMs, kMaxMasterListBytes, &cancel);
    };
  }
  getter_ = std::move(g);
}

MasterFetch::~MasterFetch() { cancel(); }

void MasterFetch::cancel() {
  // The flag stays raised until the worker has been joined, then drops, so the next start does not
  // begin already cancelled. Results handed over before then stay queued.
  cancel_ = true;
  if (worker_.joinable()) worker_.join();
  cancel_ = false;
  running_ = false;
}

bool MasterFetch::running() const { return running_; }

void MasterFetch::start(const std::vector<std::string>& urls, const std::string& keptPath, bool readKept) {
  if (running_) return;
  // The thread of a finished run must be joined before a new one is assigned to worker_; assigning
  // to a joinable std::thread terminates the program.
  if (worker_.joinable()) worker_.join();  // finished already
  running_ = true;
  // The lambda copies the urls and the path, so the caller's values need not outlive the call.
  worker_ = std::thread([this, urls, keptPath, readKept] { work(urls, keptPath, readKept); });
}

std::optional<MasterFetch::Result> MasterFetch::take() {
  std::lock_guard lock(mutex_);
  if (ready_.empty()) return std::nullopt;
  std::optional<Result> out = std::move(ready_.front());
  // Results leave in the order they were handed over.
  ready_.erase(ready_.begin());
  return out;
}

void MasterFetch::hand(Result r) {
  std::lock_guard lock(mutex_);
  ready_.push_back(std::move(r));
}

void MasterFetch::work(std::vector<std::string> urls, std::string keptPath, bool readKept) {
  if (readKept && !keptPath.empty()) {
    FileRead file = readFileBounded(keptPath, kMaxMasterListBytes);
    if (file.outcome == ReadOutcome::Read) {
      // A readable, valid kept copy is handed over first, marked old. A missing or bad kept file
      // is skipped without a note.
      if (auto entries = readMasterList(file.bytes)) hand(Result{std::move(*entries), true, false, {}, {}});
    }
  }
  if (!urls.empty()) {
    Result r;
    // The result stays failed with no entries unless some master gives a list.
    r.failed = true;
    std::vector<std::string> notes;
    for (const std::string& url : urls) {
      if (cancel_) break;
      plat::HttpReply reply = getter_(url, cancel_);
      std::optional<std::vector<MasterEntry>> entries;
      if (reply.ok) entries = readMasterList(reply.body);
      if (!entries) {
        // A failed or invalid reply leaves a note and moves on to the next master.
        notes.push_back("master list " + url + ": " + (reply.ok ? std::string("not a server list") : reply.error));
        continue;
      }
      r = Result{std::move(*entries), false, false, url, {}};
      // A good list is kept for the next run. If the write fails, only a note is added and the
      // list is still handed over.
      if (!keptPath.empty() && !writeWholeFile(keptPath, masterListText(r.entries)))
        notes.push_back(keptPath + ": could not be written");
      break;
    }
    r.notes = std::move(notes);
    // A cancelled run hands over nothing from the masters.
    if (!cancel_) hand(std::move(r));
  }
  // Clearing running_ at the very end lets start launch another run.
  running_ = false;
}
