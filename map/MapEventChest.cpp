/*
 * Opens a chest once: the first activation sets the base's activated flag, then gives the party
 * gold or one random piece of equipment and shows the result in a message scene. Only the base
 * record is saved, and its activated flag keeps an opened chest empty after loading.
 */
#include "map/MapEventChest.h"

#include <memory>
#include <string>
#include <vector>

#include "core/CRandom.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "core/MathHelper.h"
#include "map/DungeonConfiguration.h"
#include "party/Item.h"
#include "party/ItemFactory.h"
#include "scenes/SceneManagerMessage.h"

void MapEventChest::Activate() {
    if (m_activated) return;
    MapEventTile::Activate();
    GameController* controller = GameController::getInstance();
    Localization* texts = Localization::GetInstance();
    std::string text;
    // Two of the three remainders give gold.
    if (CRandom::Rand() % 3 != 0) {
        const int gold = MathHelper::GetInstance()->GetRandomInt(150, 50, true);
        controller->getParty()->AddMoney(gold);
        std::vector<std::string> values{std::to_string(gold)};
        text = texts->GetLocalizationWithStrings("chest.receive_gold", &values);
    } else {
        const DungeonConfiguration* dungeon = controller->GetDungeonConfiguration();
        // Equipment is rare from dungeon id 3 on; it is uncommon below that or when there is no
        // dungeon configuration.
        const auto rarity = dungeon && dungeon->GetDungeonId() >= 3 ? ItemFactory::Rare : ItemFactory::Uncommon;
        std::shared_ptr<Item> item =
            controller->getParty()->AddItem(ItemFactory::GetInstance()->GetRandomEquipment(Equipment::Position0, rarity));
        // When no item comes back, the message gets an empty name.
        std::vector<std::string> values{item ? texts->GetLocalization(item->GetName()) : std::string()};
        text = texts->GetLocalizationWithStrings("chest.receive_item", &values);
    }
    controller->LoadSceneManager(new SceneManagerMessage(text, 0.5f));
}

void MapEventChest::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
}

void MapEventChest::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)version;
    ar(cereal::base_class<MapEventTile>(this));
}
