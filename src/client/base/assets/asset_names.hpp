// Every picture, sound effect and music track the game asks for by name: the folder under
// ./res that holds it and, for pictures, the size the drawing code relies on. The asset
// generator produces exactly these files and the build reads this table for its outputs,
// so keep one entry per line.
#pragma once

struct ImageAssetName {
  const char* folder;  // chip, gui or bg
  const char* name;    // image name: the file name without ".png"
  int width;
  int height;
};

struct SoundAssetName {
  const char* folder;  // se (a .wav effect) or bgm (an .ogg track)
  const char* name;
};

inline constexpr ImageAssetName kImageAssetNames[] = {
    // Chips: 20 tiles of 16 × 16, two across; tiles 0–3 are the quarters of the cell picture.
    {"chip", "dirt01", 32, 160},
    {"chip", "dirt02", 32, 160},
    {"chip", "stone01", 32, 160},
    {"chip", "stone02", 32, 160},
    {"chip", "stone03", 32, 160},
    {"chip", "stone04", 32, 160},
    {"chip", "stone05", 32, 160},
    {"chip", "ore01", 32, 160},
    {"chip", "ore02", 32, 160},
    {"chip", "ore03", 32, 160},
    {"chip", "ore04", 32, 160},
    {"chip", "ore05", 32, 160},
    {"chip", "ore06", 32, 160},
    {"chip", "ore07", 32, 160},
    {"chip", "ore08", 32, 160},
    {"chip", "ore09", 32, 160},
    {"chip", "ore10", 32, 160},
    {"chip", "ore11", 32, 160},
    {"chip", "bedrock01", 32, 160},
    {"chip", "lava01", 32, 160},
    {"chip", "water01", 32, 160},
    {"chip", "water02", 32, 160},
    {"chip", "item01", 32, 160},
    {"chip", "item02", 32, 160},
    {"chip", "diamond01", 32, 160},
    // HUD and character sheets.
    {"gui", "gauge01", 80, 16},       // cap left, value fill, background, frame, cap right
    {"gui", "hito01", 128, 96},       // 32 × 32 miner frames, four across
    {"gui", "pick01", 32, 48},        // handle pivot at (16, 40)
    {"gui", "bomb01", 16, 16},
    {"gui", "cursor01", 32, 32},
    {"gui", "dust01", 16, 16},
    {"gui", "breakpend", 320, 32},    // ten crack stages of 32 × 32
    {"gui", "blockshine01", 2048, 32},  // 64 frames of 32 × 32, the first ten lit
    // Animation sheets for additive blending on black: columns × rows of square frames.
    {"gui", "explosion01", 1792, 256},  // 7 × 1
    {"gui", "heal01", 1280, 128},       // 10 × 1
    {"gui", "pickup01", 1280, 128},     // 10 × 1
    {"gui", "effbar01", 640, 384},      // 5 × 3
    {"gui", "getdia01", 896, 128},      // 7 × 1
    // Parallax backgrounds.
    {"bg", "surface01", 512, 256},
    {"bg", "stone01", 128, 128},
};

inline constexpr SoundAssetName kSoundAssetNames[] = {
    {"se", "mine_dirt01"},
    {"se", "mine_stone01"},
    {"se", "mine_glass01"},
    {"se", "mine_unable"},
    {"se", "water01"},
    {"se", "swing01"},
    {"se", "bomb01"},
    {"se", "player_fall01"},
    {"se", "player_dead01"},
    {"se", "damage_player"},
    {"se", "ballhit"},
    {"se", "acid01"},
    {"se", "fire01"},
    {"se", "spatter01"},
    {"se", "join01"},
    {"se", "revive01"},
    {"se", "get01"},
    {"se", "get02"},
    {"se", "heal01"},
    {"se", "exp01"},
    {"se", "powerup01"},
    {"se", "powerup02"},
    {"se", "gameover01"},
    {"se", "gameclear01"},
    {"se", "menu_change"},
    {"se", "vote_open"},
    {"se", "vote_ok"},
    {"se", "vote_ng"},
    {"se", "vote_accept"},
    {"se", "vote_reject"},
    {"bgm", "forest01"},
    {"bgm", "cave01"},
    {"bgm", "cave02"},
};

// The game face, relative to ./res.
inline constexpr const char* kFontAssetPath = "font/pelora-P.ttf";
