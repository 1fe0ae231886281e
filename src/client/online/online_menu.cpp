// The online menu scene: fields, connecting, failure and cut screens.
#include "client/online/online_menu.hpp"

#include "client/base/app.hpp"
#include "client/base/assets/text.hpp"
#include "client/base/input/input.hpp"
#include "client/base/input/key_hints.hpp"
#include "client/base/input/menu_mouse.hpp"
#include "client/base/lang/texts.hpp"
#include "client/online/server_link.hpp"
#include "client/online/server_list.hpp"
#include "common/version.hpp"

namespace {

// kGrey marks the labels of the other rows while one is being typed in, kDimValue the values of
// rows away from the cursor, and kCursorColour both the lit label and the edges of the cursor
// band.
constexpr plat::Color kWhite = plat::rgb(255, 255, 255);
constexpr plat::Color kGrey = plat::rgb(120, 120, 120);
constexpr plat::Color kFailure = plat::rgb(200, 100, 100);
constexpr plat::Color kDimValue = plat::rgb(170, 170, 170);
constexpr plat::Color kCursorColour = plat::rgb(255, 225, 120);

// One label per item, indexed by the same item number the cursor holds, so the order must follow
// kItemName, kItemAddress, kItemConnect, kItemBack.
constexpr TextId kItemLabels[kOnlineMenuItems] = {TextId::OnlineName, TextId::OnlineAddress, TextId::OnlineConnect,
                                                  TextId::Back};
// The y of each label; the name and address rows draw their value 30 lower (270 and 360), while
// connect and back have no value line.
constexpr int kItemY[kOnlineMenuItems] = {240, 330, 420, 510};
constexpr plat::Color kHintColour = plat::rgb(200, 200, 200);
// The box the name and the address are typed in.
constexpr int kFieldLeft = 200;
constexpr int kFieldWidth = 400;

// True only on the frame the action's count is exactly 1, so a held key acts once rather than
// every frame.
bool pressed(const InputState& input, const AppState& app, int action) {
  return input.menuActionCount(action, app.textInputActive) == 1;
}

// Any item other than the name gives the address, so callers pass only kItemName or kItemAddress.
TextField& fieldAt(OnlineMenuScreen& menu, int item) { return item == kItemName ? menu.nameField : menu.addressField; }
std::string& storedAt(OnlineMenuScreen& menu, int item) { return item == kItemName ? menu.name : menu.address; }

// Closes the fields before marking the menu finished, which stepOnlineMenu then returns to its
// caller.
void finish(OnlineMenuScreen& menu, AppState& app) {
  closeOnlineMenuFields(menu, app);
  menu.finished = true;
}

// The name and address rows start typing only if the field exists after activate(), so when no
// field could be made the menu stays out of editing and keeps steering. Connecting from here
// clears fromList, so a failure returns to this menu and not to the server list.
void activate(OnlineMenuScreen& menu, ServerLink& link, AppState& app) {
  switch (menu.cursor) {
    case kItemName:
    case kItemAddress:
      fieldAt(menu, menu.cursor).activate();
      menu.editing = fieldAt(menu, menu.cursor).exists();
      // Typing must not also steer the menu or toggle the overlay.
      app.textInputActive = menu.editing;
      break;
    case kItemConnect:
      menu.fromList = false;
      link.setMyName(menu.name);
      link.connect(menu.address);
      menu.state = kMenuWaiting;
      break;
    case kItemBack: finish(menu, app); break;
  }
}

// While typing, the field takes the frame: kEditing keeps it open, a confirmed text becomes the
// stored value, and any other result puts the stored value back into the field, so a cancelled
// edit leaves no trace. Either way the keyboard is released and the menu steers again from the
// next frame.
void stepEditing(OnlineMenuScreen& menu, ServerLink& link, ServerListScreen& list, const InputState& input,
                 const MenuMouseState& mouse, AppState& app) {
  if (menu.editing) {
    TextField& field = fieldAt(menu, menu.cursor);
    const TextField::Result r = field.poll();
    if (r == TextField::kEditing) return;
    if (r == TextField::kConfirmed)
      storedAt(menu, menu.cursor) = field.text();
    else
      field.setText(storedAt(menu, menu.cursor));
    menu.editing = false;
    app.textInputActive = false;
    TextField::releaseKeyboard();
    return;
  }
  // Up wraps: from the first item, (0 + N − 1) % N gives the last item.
  if (pressed(input, app, kActionUp)) menu.cursor = (menu.cursor + kOnlineMenuItems - 1) % kOnlineMenuItems;
  if (pressed(input, app, kActionDown)) menu.cursor = (menu.cursor + 1) % kOnlineMenuItems;
  std::vector<ItemBox> items;
  // The boxes of the name and address rows sit 15 lower, so they take in the label and the value
  // below it.
  for (int i = 0; i < kOnlineMenuItems; ++i) items.push_back({400, kItemY[i] + (i < kItemConnect ? 15 : 0), 200, 30});
  const bool clicked = mouse.pointAndClick(&menu.cursor, items);
  // The chat hot key confirms just as OK does; Pause opens the server list, the key drawEditing
  // names under the items.
  if (pressed(input, app, kActionOk) || input.keyCount(input.hotKeys.chat) == 1 || clicked) {
    activate(menu, link, app);
  } else if (pressed(input, app, kActionNg)) {
    finish(menu, app);
  } else if (pressed(input, app, kActionPause)) {
    list.open();
  }
}

// Back from a failed or abandoned connection to where it was chosen.
void goBack(OnlineMenuScreen& menu, ServerListScreen& list) {
  // Resets frames for the next reason screen; when the failed server was chosen from the list, the
  // list opens again.
  menu.state = kMenuEditing;
  menu.frames = 0;
  if (menu.fromList) list.open();
}

void drawKeys(const std::string& text) { drawKeyHints(540, text); }

void drawTitle(const std::string& text) { drawText(400, 120, kWhite, fontHandle(2), 0, 0.8, 0.8, text); }
void drawLine(int y, double scale, plat::Color colour, const std::string& text) {
  drawText(400, y, colour, fontHandle(1), 0, scale, scale, text);
}

// The row under the cursor stands out as in the other menus, and more, since its value sits under
// it: a dark band with lit edges behind label and value, the label larger and lit, the value full
// size and white; the other rows are smaller and dimmer.
void drawCursorBand(int item) {
  // For the name and address rows the band reaches 48 below the label, so it covers the value
  // drawn 30 below; other rows get 22 each way.
  const int top = kItemY[item] - 22;
  const int bottom = kItemY[item] + (item < kItemConnect ? 48 : 22);
  plat::setBlend(plat::Blend::Alpha, 120);
  plat::fillRect(180, top, 620, bottom, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  plat::fillRect(180, top, 184, bottom, kCursorColour);
  plat::fillRect(616, top, 620, bottom, kCursorColour);
}

void drawEditing(OnlineMenuScreen& menu, const InputState& input, int frame) {
  drawTitle(tr(TextId::OnlineTitle));
  const int font = fontHandle(1);
  // While typing, the field's own box marks the row.
  if (!menu.editing) drawCursorBand(menu.cursor);
  for (int i = 0; i < kOnlineMenuItems; ++i) {
    const double scale = i == menu.cursor ? 0.9 : 0.7;
    // The cursor row is lit; while a field is being typed in, the other labels turn grey,
    // otherwise they are white.
    const plat::Color colour = i == menu.cursor ? kCursorColour : menu.editing ? kGrey : kWhite;
    drawText(400, kItemY[i], colour, font, 0, scale, scale, tr(kItemLabels[i]));
  }
  const auto valueColour = [&](int item) { return item == menu.cursor ? kWhite : kDimValue; };
  const auto valueScale = [&](int item) { return item == menu.cursor ? 1.0 : 0.8; };
  // The row being typed in shows the live field in its box at the value's place; every other row
  // shows its stored value, with a placeholder for an empty name.
  if (menu.editing && menu.cursor == kItemName) {
    menu.nameField.drawInBox(kFieldLeft, 270, kFieldWidth, font, 1.0, frame);
  } else {
    drawLine(270, valueScale(kItemName), valueColour(kItemName),
             menu.name.empty() ? tr(TextId::OnlineNoName) : menu.name);
  }
  if (menu.editing && menu.cursor == kItemAddress) {
    menu.addressField.drawInBox(kFieldLeft, 360, kFieldWidth, font, 1.0, frame);
  } else {
    drawLine(360, valueScale(kItemAddress), valueColour(kItemAddress), menu.address);
  }
  if (!menu.editing) {
    // The key that opens the server list, named under the items.
    drawText(
        400, 556, kHintColour, fontHandle(0), 0, 1.0, 1.0,
        tr(TextId::OnlineServerListKey, {input.layoutKeyName(0, kActionPause), input.layoutKeyName(1, kActionPause)}));
    drawKeyHints({chooseHint(input), okHint(input), backHint(input)});
  } else {
    // While typing, the hints name Enter and Escape, the keys the field itself confirms and
    // cancels with.
    drawKeyHints({tr(TextId::HintOk, {shortKeyName(kKeyEnter)}), tr(TextId::HintBack, {shortKeyName(kKeyEscape)})});
  }
}

}  // namespace

// The backing panel is sized from the measured text: its half width plus 12 on each side, and its
// half height plus 5 above and below.
void drawKeyHints(int y, const std::string& text) {
  const int font = fontHandle(1);
  const double scale = 0.6;
  int half = 0, dy = 0;
  textOffsets(font, 0, scale, scale, text, &half, &dy);
  // On a backing panel: the line often falls on the dirt and the items in it.
  plat::setBlend(plat::Blend::Alpha, 150);
  plat::fillRect(400 - half - 12, y - dy - 5, 400 + half + 12, y + dy + 5, plat::rgb(0, 0, 0));
  plat::setBlend(plat::Blend::None, 255);
  drawText(400, y, kHintColour, font, 0, scale, scale, text);
}

// Puts the cursor on the name and clears finished and the frame count; fields are given the stored
// text only when they do not exist yet, so a field that does keeps what it holds.
void openOnlineMenu(OnlineMenuScreen& menu, int state) {
  menu.state = state;
  menu.cursor = kItemName;
  menu.editing = false;
  menu.frames = 0;
  menu.finished = false;
  if (!menu.nameField.exists()) menu.nameField.setText(menu.name);
  if (!menu.addressField.exists()) menu.addressField.setText(menu.address);
}

// The keyboard and the app's typing flag are released only when a field was being typed in; both
// fields are destroyed in every case.
void closeOnlineMenuFields(OnlineMenuScreen& menu, AppState& app) {
  if (menu.editing) {
    TextField::releaseKeyboard();
    app.textInputActive = false;
  }
  menu.editing = false;
  menu.nameField.destroy();
  menu.addressField.destroy();
}

// Waiting checks a cancel first, then a link gone idle (the attempt failed), then a join;
// kMenuJoined finishes on the following step. In the failed and cut states, keys count only once
// frames exceed kReasonScreenFrames, so a key already down as the screen opens cannot dismiss it
// at once. An unknown state just closes the menu.
bool stepOnlineMenu(OnlineMenuScreen& menu, ServerLink& link, ServerListScreen& list, const InputState& input,
                    const MenuMouseState& mouse, AppState& app) {
  if (menu.finished) return true;
  switch (menu.state) {
    case kMenuEditing: stepEditing(menu, link, list, input, mouse, app); break;
    case kMenuWaiting:
      if (pressed(input, app, kActionNg)) {
        link.disconnect();
        goBack(menu, list);
      } else if (link.state() == kLinkIdle) {
        menu.state = kMenuFailed;
        menu.frames = 0;
      } else if (link.joined()) {
        menu.state = kMenuJoined;
      }
      break;
    case kMenuJoined: finish(menu, app); break;
    case kMenuFailed:
      menu.frames += 1;
      if (menu.frames > kReasonScreenFrames && (pressed(input, app, kActionOk) || pressed(input, app, kActionNg)))
        goBack(menu, list);
      break;
    case kMenuCut:
      menu.frames += 1;
      if (menu.frames <= kReasonScreenFrames) break;
      // Out of a cut, OK or Pause go to the server list with the menu in editing behind it; Ng
      // leaves the online menu.
      if (pressed(input, app, kActionOk) || pressed(input, app, kActionPause)) {
        menu.state = kMenuEditing;
        list.open();
      } else if (pressed(input, app, kActionNg)) {
        finish(menu, app);
      }
      break;
    default: finish(menu, app); break;
  }
  return menu.finished;
}

// Any reason not listed here is shown as the server's own refusal.
std::string failedJoinText(int reason) {
  switch (reason) {
    case kReasonTimeout: return tr(TextId::ReasonTimeout);
    case kReasonNoAddress: return tr(TextId::ReasonNoAddress);
    case kReasonVersion: return tr(TextId::ReasonVersion);
    case kReasonFull: return tr(TextId::ReasonFull);
    case kReasonBanned: return tr(TextId::ReasonBanned);
    case kReasonNoSocket: return tr(TextId::ReasonNoSocket);
    default: return tr(TextId::ReasonByServer);
  }
}

// During a game a ban reads as a kick; any reason other than a time-out or a ban reads as the
// server's own.
std::string cutGameText(int reason) {
  switch (reason) {
    case kReasonTimeout: return tr(TextId::ReasonTimeout);
    case kReasonBanned: return tr(TextId::ReasonKicked);
    default: return tr(TextId::ReasonByServer);
  }
}

void drawOnlineMenuScreen(OnlineMenuScreen& menu, const ServerLink& link, const InputState& input, int frame) {
  const plat::Color white = kWhite;
  switch (menu.state) {
    case kMenuEditing: drawEditing(menu, input, frame); break;
    case kMenuWaiting:
      drawTitle(tr(TextId::OnlineConnecting, {menu.address}));
      // The waiting line tells a name look-up still running apart from waiting on the server's
      // answer.
      drawLine(300, 0.7, white, tr(link.lookingUp() ? TextId::OnlineLookingUp : TextId::OnlineWaiting));
      drawKeys(tr(TextId::OnlineCancelKey, {input.layoutKeyName(0, kActionJump)}));
      break;
    case kMenuFailed:
      drawTitle(tr(TextId::OnlineCouldNotJoin, {menu.address}));
      drawLine(300, 0.7, kFailure, tr(TextId::OnlineFailed));
      drawLine(360, 0.7, white, failedJoinText(link.reason()));
      // A version mismatch also shows both version numbers, this program's and the one the server
      // reported.
      if (link.reason() == kReasonVersion) {
        drawText(400, 420, white, fontHandle(1), 0, 0.6, 0.6,
                 tr(TextId::OnlineYourVersion, {std::to_string(kProgramVersion)}));
        drawText(400, 450, white, fontHandle(1), 0, 0.6, 0.6,
                 tr(TextId::OnlineServerVersion, {std::to_string(link.serverVersion())}));
      }
      // The keys appear only once stepOnlineMenu would accept them, after the same
      // kReasonScreenFrames delay.
      if (menu.frames > kReasonScreenFrames)
        drawKeys(tr(menu.fromList ? TextId::FailedListKeys : TextId::FailedBackKeys,
                    {input.layoutKeyName(0, kActionDig), input.layoutKeyName(0, kActionJump)}));
      break;
    case kMenuCut:
      drawTitle(tr(TextId::OnlineTitle));
      drawLine(300, 0.7, kFailure, tr(TextId::OnlineCut));
      drawLine(360, 0.7, white, cutGameText(link.reason()));
      if (menu.frames > kReasonScreenFrames)
        drawKeys(tr(TextId::CutListKeys, {input.layoutKeyName(0, kActionDig), input.layoutKeyName(0, kActionJump)}));
      break;
    default: break;
  }
}
