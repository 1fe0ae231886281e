// The reconnect offer after a silent server, and the attempts with their growing waits.
#include "client/online/reconnect.hpp"

#include <algorithm>

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/lang/texts.hpp"
#include "client/online/online_menu.hpp"
#include "client/online/server_link.hpp"
#include "common/clock.hpp"
#include "common/frame_pacer.hpp"

namespace {

// White is used for titles and main lines, dim grey for details, and the reddish colour for the
// cut and refusal headings.
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kDim = plat::rgb(190, 190, 190);
constexpr plat::Color kFailure = plat::rgb(200, 100, 100);

// A full server is not a refusal here: the slot that fills it may be our own, left behind by
// the cut and waiting out its time-out.
bool isRefusal(int reason) { return reason == kReasonVersion || reason == kReasonBanned || reason == kReasonServer; }

// Every line of the screen is drawn at x 400 in font 1, with the same scale in x and y.
void line(int y, double scale, plat::Color colour, const std::string& text) {
  drawText(400, y, colour, fontHandle(1), 0, scale, scale, text);
}

}  // namespace

// A negative attempt counts as 0. Attempt 0 waits 1000 ms, attempt 3 waits 8000 ms and attempt 5
// waits 32000 ms. From attempt 6 on, the function returns 60000 without shifting, so the shift
// never grows.
int ReconnectScreen::delayAfter(int attempt) {
  if (attempt < 0) attempt = 0;
  if (attempt >= 6) return kLongestDelayMs;  // 64 s would already pass the limit
  return std::min(kFirstDelayMs << attempt, kLongestDelayMs);
}

bool ReconnectScreen::offerAfterCut(const ServerLink& link) {
  // The screen is hidden and the probe stopped first, so a false return always leaves the screen
  // hidden.
  phase_ = kHidden;
  probe_.stop();
  if (link.reason() != kReasonTimeout && link.reason() != kReasonServer) return false;
  const NetAddress& at = link.server();
  // The very server that was left, by number, so a retry cannot land somewhere else.
  address_ = at.ipText() + ":" + std::to_string(at.port);
  name_ = link.myName();
  frames_ = 0;
  attempts_ = 0;
  serverClosed_ = false;
  // A silent server is offered a reconnect at once. A server that sent a Leave goes to kChecking,
  // and its status is probed first.
  if (link.reason() == kReasonTimeout) {
    phase_ = kOffered;
    return true;
  }
  phase_ = kChecking;
  // The check's start time, against which kCheckMs is measured.
  checkStart_ = clock_.millis();
  probe_.setServers({});  // nothing known from an earlier cut
  probe_.setServers({address_});
  probe_.start();
  return true;
}

void ReconnectScreen::stepCheck() {
  probe_.step();
  const auto& rows = probe_.rows();
  // The server counts as having answered when its first probe row is Online or OtherVersion.
  const bool answered =
      !rows.empty() && (rows[0].status == ServerStatus::Online || rows[0].status == ServerStatus::OtherVersion);
  // The difference is taken in uint32_t, so it stays right when the clock's millisecond count
  // wraps.
  const int32_t waited =
      static_cast<int32_t>(static_cast<uint32_t>(clock_.millis()) - static_cast<uint32_t>(checkStart_));
  // The check keeps waiting while there is no answer, less than 2000 ms has passed and the probe
  // is still running. It then ends: an answer means kRemoved, and no answer means an offer that
  // says the server closed.
  if (!answered && waited < kCheckMs && probe_.running()) return;
  probe_.stop();
  serverClosed_ = !answered;
  phase_ = answered ? kRemoved : kOffered;
}

void ReconnectScreen::begin(ServerLink& link) {
  phase_ = kTrying;
  attempts_ = 0;
  attempt(link);
}

void ReconnectScreen::cancel(ServerLink& link) {
  // The link is disconnected only if it is not idle. frames_ is set to the guard, so the next step
  // makes it 31 and the keys work at once.
  if (link.state() != kLinkIdle) link.disconnect();
  phase_ = kOffered;
  frames_ = kGuardFrames;
}

void ReconnectScreen::attempt(ServerLink& link) {
  // The wait is taken from attempts_ before it is incremented, so the first attempt is followed by
  // 1 s, the second by 2 s, and so on.
  link.setMyName(name_);
  link.connect(address_);
  attemptAt_ = clock_.millis();
  waitMs_ = delayAfter(attempts_);
  attempts_ += 1;
}

// clockDiff gives the time since the latest attempt, and the result never goes below 0.
int ReconnectScreen::waitLeftMs() const { return std::max(0, waitMs_ - clockDiff(clock_.millis(), attemptAt_)); }

ReconnectScreen::Outcome ReconnectScreen::step(ServerLink& link, const InputState& input, const AppState& app) {
  frames_ += 1;
  // Keys choose only from the 31st frame on, so keys still held from the game are not taken as a
  // choice.
  const bool ready = frames_ > kGuardFrames;
  switch (phase_) {
    case kChecking:
      if (ready && input.menuPressed(kActionNg, app.textInputActive)) {
        probe_.stop();
        return kLeave;
      }
      stepCheck();
      break;
    case kOffered:
      if (ready && input.menuPressed(kActionOk, app.textInputActive))
        begin(link);
      else if (ready && input.menuPressed(kActionPause, app.textInputActive))
        return kToServerList;
      else if (ready && input.menuPressed(kActionNg, app.textInputActive))
        return kLeave;
      break;
    case kTrying:
      // Stopping the attempts is not held back by the guard frames; the NG key cancels at once.
      if (input.menuPressed(kActionNg, app.textInputActive)) {
        cancel(link);
      } else if (link.state() == kLinkIdle && isRefusal(link.reason())) {
        refusal_ = link.reason();
        phase_ = kRefused;
        frames_ = 0;
      } else if (link.state() == kLinkIdle && waitLeftMs() == 0) {
        // An attempt still connecting keeps its socket: the answer to one of its requests may
        // be on its way, and a new socket would never hear it.
        attempt(link);
      }
      break;
    case kRefused:
    case kRemoved:
      if (ready &&
          (input.menuPressed(kActionOk, app.textInputActive) || input.menuPressed(kActionPause, app.textInputActive)))
        return kToServerList;
      if (ready && input.menuPressed(kActionNg, app.textInputActive)) return kLeave;
      break;
    // A hidden screen has nothing to offer and sends the caller away.
    case kHidden: return kLeave;
  }
  return kStaying;
}

void ReconnectScreen::draw(const ServerLink& link, const InputState& input) const {
  const int big = fontHandle(2);
  // The hints name the dig, jump and pause keys of layout 0.
  const std::string ok = input.layoutKeyName(0, kActionDig), back = input.layoutKeyName(0, kActionJump),
                    list = input.layoutKeyName(0, kActionPause);
  switch (phase_) {
    case kChecking:
      drawText(400, 120, kWhite, big, 0, 0.8, 0.8, tr(TextId::OnlineTitle));
      line(300, 0.7, kFailure, tr(TextId::OnlineCut));
      line(360, 0.7, kWhite, cutGameText(kReasonServer));
      line(420, 0.6, kWhite, tr(TextId::CutChecking));
      drawKeyHints(520, tr(TextId::CutTitleKey, {back}));
      break;
    case kOffered:
      drawText(400, 120, kWhite, big, 0, 0.8, 0.8, tr(TextId::OnlineTitle));
      line(300, 0.7, kFailure, tr(TextId::OnlineCut));
      line(360, 0.7, kWhite, serverClosed_ ? tr(TextId::CutServerClosed) : cutGameText(kReasonTimeout));
      line(420, 0.6, kDim, address_);
      line(455, 0.5, kDim, tr(TextId::ReconnectName, {name_}));
      drawKeyHints(520, tr(TextId::CutReconnectKeys, {ok, list, back}));
      break;
    case kRemoved:
      drawText(400, 120, kWhite, big, 0, 0.8, 0.8, tr(TextId::OnlineTitle));
      line(300, 0.7, kFailure, tr(TextId::OnlineCut));
      line(360, 0.7, kWhite, tr(TextId::ReasonKicked));
      line(420, 0.6, kDim, address_);
      drawKeyHints(520, tr(TextId::CutListKeys, {ok, back}));
      break;
    case kTrying:
      drawText(400, 120, kWhite, big, 0, 0.8, 0.8, tr(TextId::ReconnectTitle));
      line(300, 0.7, kWhite, tr(TextId::OnlineConnecting, {address_}));
      line(360, 0.6, kDim, tr(TextId::ReconnectAttempt, {std::to_string(attempts_)}));
      // The count-down runs only between attempts; while one is still out, the screen says it waits
      // for the answer instead of standing at 0 s until that attempt gives up.
      if (link.state() == kLinkIdle && waitLeftMs() > 0)
        line(410, 0.6, kDim, tr(TextId::ReconnectNextIn, {std::to_string((waitLeftMs() + 999) / 1000)}));
      else if (!link.joined())
        line(410, 0.6, kDim, tr(link.lookingUp() ? TextId::OnlineLookingUp : TextId::OnlineWaiting));
      drawKeyHints(520, tr(TextId::ReconnectStopKey, {back}));
      break;
    case kRefused:
      drawText(400, 120, kWhite, big, 0, 0.8, 0.8, tr(TextId::ReconnectTitle));
      line(300, 0.7, kFailure, tr(TextId::ReconnectRefused));
      line(360, 0.7, kWhite, failedJoinText(refusal_));
      drawKeyHints(520, tr(TextId::CutListKeys, {ok, back}));
      break;
    case kHidden: break;
  }
}
