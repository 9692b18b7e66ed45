#pragma once
// The interface pictures: menu backgrounds and their highlights, the status
// and equipment screens (with the attribute labels the screens expect at
// fixed places, as the code draws only the numbers), the battle and
// game-over backgrounds, markers, the turn bar, the five effect sprites and
// the minimap dot. Screens are 640 x 480; light panels carry black text.
#include "Canvas.h"

Canvas MakeMenu();              // 320 x 336
Canvas MakeMenuSelected();      // 304 x 79
Canvas MakeEquipmentMenu();     // 640 x 480
Canvas MakeEquipmentSelected(); // 314 x 104
Canvas MakeStatusMenu();        // 640 x 480
Canvas MakeDescriptionBox();    // 640 x 120
Canvas MakeBattleBackground();  // 640 x 480
Canvas MakeGameOver();          // 640 x 480
Canvas MakeLock();              // 40 x 40
Canvas MakeTarget();            // 16 x 10
Canvas MakeTimeArrow();         // 20 x 294
Canvas MakeFireball();          // 32 x 32 each
Canvas MakeWaterEffect();
Canvas MakeStoneEffect();
Canvas MakeWindEffect();
Canvas MakeSwordEffect();
Canvas MakeHeroMinimap();       // 4 x 2: two 2 x 2 frames
