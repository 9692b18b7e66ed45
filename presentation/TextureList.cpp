#include "presentation/TextureList.h"

#include <SFML/Graphics/Image.hpp>

#include <memory>

#include "core/Exceptions.h"
#include "core/RegularFile.h"

namespace {

struct TextureEntry {
    const char* file;
    int frames;
    // A tile set: the layers that draw it ask how each square covers.
    bool covers = false;
};

// Indexed by TextureList::TextureFiles.
constexpr TextureEntry kTextures[] = {
    {"TileMap.png", 1, true},
    {"TileMap-Test.png", 1, true},
    {"hero.png", 3},
    {"enemy.png", 3},
    {"boss.png", 3},
    {"bat.png", 1},
    {"deadWizard.png", 1},
    {"stone-golem.png", 1},
    {"wind-eye.png", 1},
    {"water-slime.png", 1},
    {"ice-golem.png", 1},
    {"ice-spirit.png", 1},
    {"mage.png", 1},
    {"barbarian.png", 1},
    {"paladin.png", 1},
    {"thief.png", 1},
    {"cleric.png", 1},
    {"wizard.png", 1},
    {"vampire.png", 1},
    {"rogue.png", 1},
    {"lock.png", 1},
    {"target.png", 1},
    {"time_arrow.png", 1},
    {"fireball.png", 1},
    {"water.png", 1},
    {"stone.png", 1},
    {"wind.png", 1},
    {"sword.png", 1},
    {"battle-background.png", 1},
    {"game-over.png", 1},
    {"menu.png", 1},
    {"menu-selected.png", 1},
    {"equipment-menu.png", 1},
    {"equipment-selected.png", 1},
    {"status-menu.png", 1},
    {"description-box.png", 1},
    {"hero-minimap.png", 2},
};
constexpr int kTextureCount = static_cast<int>(sizeof(kTextures) / sizeof(kTextures[0]));
static_assert(kTextureCount == TextureList::HeroMinimap + 1, "one entry per catalogue number");

const TextureEntry* Find(TextureList::TextureFiles file) {
    const int index = static_cast<int>(file);
    return index >= 0 && index < kTextureCount ? &kTextures[index] : nullptr;
}

}  // namespace

std::map<TextureList::TextureFiles, Texture*>& TextureList::Textures() {
    // Never destroyed, like the textures it holds; only pointers, so nothing
    // of the graphics library is touched before the first request.
    static auto* textures = new std::map<TextureFiles, Texture*>();
    return *textures;
}

std::string TextureList::GetPath(TextureFiles file) {
    const TextureEntry* entry = Find(file);
    return std::string("texture/") + (entry ? entry->file : "");
}

int TextureList::GetNumberFrames(TextureFiles file) {
    const TextureEntry* entry = Find(file);
    return entry ? entry->frames : 1;
}

Texture* TextureList::getTexture(TextureFiles file) {
    std::map<TextureFiles, Texture*>& textures = Textures();
    const auto found = textures.find(file);
    if (found != textures.end()) return found->second;

    const std::string path = GetPath(file);
    const TextureEntry* entry = Find(file);
    auto texture = std::make_unique<Texture>(GetNumberFrames(file));
    // A number outside the table has no file name; never try to open the
    // folder. The library would wait forever on a FIFO and ask for all the
    // memory there is on a folder: only a regular file is read.
    sf::Image image;
    if (!entry || RegularFile::Check(path) != RegularFile::Result::Read || !image.loadFromFile(path) ||
        !texture->loadFromImage(image))
        throw InvalidArgumentException("Could not load Texture: " + path);
    if (entry->covers) texture->KeepCovers(image);
    Texture* loaded = texture.release();
    textures[file] = loaded;
    return loaded;
}
