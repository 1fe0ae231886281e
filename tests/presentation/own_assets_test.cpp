// A presentation frees the images, sounds and fonts it loaded when it goes and leaves the one
// before it as it was; going after the sound output was closed is harmless.
#include <gtest/gtest.h>

#include <memory>

#include "client/base/assets/images.hpp"
#include "client/base/assets/presentation.hpp"
#include "client/base/assets/sound.hpp"
#include "client/base/assets/text.hpp"
#include "platform/draw.hpp"
#include "platform/sound.hpp"
#include "platform/text.hpp"
#include "test_support.hpp"

namespace {

// One file each for the GUI, background and effect folders the loaders read.
void writeAssets(const TempDir& dir) {
  writePng(dir.path() / "gui/panel.png", 8, 8, 0xFF336699u);
  writePng(dir.path() / "bg/sky.png", 8, 8, 0xFF112233u);
  writeWav(dir.path() / "se/beep.wav", 22050, 4000, 440);
}

}  // namespace

TEST(OwnAssets, APresentationFreesWhatItLoadedAndTheOneBeforeKeepsItsOwn) {
  TempDir dir;
  writeAssets(dir);
  ASSERT_EQ(plat::openSound(true), 0);
  // Constructed first, so it is current while the first panel and beep load.
  Presentation before;
  loadGuiImages(dir.str());
  loadSounds(dir.str());
  const int keptImage = image("panel");
  const int keptSound = before.soundRegistry().effects.at("beep");

  int gui = 0, bg = 0, effect = 0, playing = 0, font = 0;
  {
    // While it lives, this presentation is the current one: the loaders below fill it, not
    // `before`.
    Presentation own;
    EXPECT_TRUE(own.soundRegistry().effects.empty());
    loadGuiImages(dir.str());
    loadBackgrounds(dir.str());
    loadSounds(dir.str());
    ASSERT_TRUE(registerFonts(fontResourceRoot()));
    playSound("beep", 1.0, 1.0, 0.0);
    // The frame's update is what starts the effect, so a live playing handle exists to check
    // later.
    updateSounds(0.0, 0.0);
    // A label drawn with the font is kept with it until the font goes.
    drawText(10, 10, plat::rgb(255, 255, 255), fontHandle(0), -1, 1.0, 1.0, "own");
    gui = image("panel");
    bg = background("sky");
    effect = own.soundRegistry().effects.at("beep");
    ASSERT_EQ(own.effectInstances().size(), 1u);
    playing = own.effectInstances()[0].handle;
    font = fontHandle(0);
    // Every handle must be valid here, so the -1 results after the block show freeing and not a
    // failed load.
    for (int h : {gui, bg, effect, playing, font}) ASSERT_GT(h, 0);
  }

  EXPECT_EQ(plat::imageSize(gui, nullptr, nullptr), -1);
  EXPECT_EQ(plat::imageSize(bg, nullptr, nullptr), -1);
  EXPECT_EQ(plat::soundFrequency(effect), -1);
  EXPECT_EQ(plat::soundFrequency(playing), -1);
  EXPECT_EQ(plat::fontLineHeight(font), -1);

  // The older presentation's image and sound keep their handles and still work after the inner one
  // is gone.
  EXPECT_EQ(image("panel"), keptImage);
  EXPECT_EQ(plat::imageSize(keptImage, nullptr, nullptr), 0);
  EXPECT_EQ(before.soundRegistry().effects.at("beep"), keptSound);
  EXPECT_EQ(plat::soundFrequency(keptSound), 22050);
  plat::closeSound();
}

TEST(OwnAssets, APresentationGoingAfterTheSoundOutputClosedIsHarmless) {
  TempDir dir;
  writeAssets(dir);
  ASSERT_EQ(plat::openSound(true), 0);
  {
    Presentation own;
    loadSounds(dir.str());
    playSound("beep", 1.0, 1.0, 0.0);
    updateSounds(0.0, 0.0);
    // The output closes while `own` still holds a playing effect. Its destructor then runs with no
    // output open.
    plat::closeSound();
  }
  // The output opens again as new.
  ASSERT_EQ(plat::openSound(true), 0);
  Presentation next;
  loadSounds(dir.str());
  // Reopening and loading again gives a working effect at the file's rate.
  EXPECT_EQ(plat::soundFrequency(next.soundRegistry().effects.at("beep")), 22050);
  plat::closeSound();
}

// Current is always the newest presentation still alive. Destroying the older one first does not
// change that, and once both are gone the earlier one is current again.
TEST(OwnAssets, APresentationGoingOutOfTurnLeavesTheNewestCurrent) {
  Presentation& before = currentPresentation();
  auto older = std::make_unique<Presentation>();
  auto newer = std::make_unique<Presentation>();
  EXPECT_EQ(&currentPresentation(), newer.get());
  older.reset();
  EXPECT_EQ(&currentPresentation(), newer.get());
  newer.reset();
  EXPECT_EQ(&currentPresentation(), &before) << "the one before both is current again";
}
