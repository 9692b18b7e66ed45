#include "map/PictureStore.h"

#include <SFML/Graphics/Texture.hpp>

#include <algorithm>
#include <memory>
#include <vector>

namespace {

struct Textures {
    std::vector<std::unique_ptr<sf::RenderTexture>> lent;
    std::vector<std::unique_ptr<sf::RenderTexture>> spare;
    std::uint64_t loan = 1;
    int made = 0;
};

// A map scene and the levels kept above and below it hold two each; more
// spare ones than a scene needs only hold memory.
constexpr std::size_t kSpareTextures = 4;

Textures& Store() {
    // Never destroyed: a texture must go before the GL context, which a
    // destructor at exit would run after. Release frees them.
    static auto* store = new Textures();
    return *store;
}

}  // namespace

sf::RenderTexture* PictureStore::Lend(unsigned int width, unsigned int height) {
    Textures& store = Store();
    for (auto it = store.spare.begin(); it != store.spare.end(); ++it)
        if ((*it)->getSize() == sf::Vector2u(width, height)) {
            store.lent.push_back(std::move(*it));
            store.spare.erase(it);
            return store.lent.back().get();
        }
    if (width > sf::Texture::getMaximumSize() || height > sf::Texture::getMaximumSize()) return nullptr;
    auto texture = std::make_unique<sf::RenderTexture>();
    if (!texture->create(width, height)) return nullptr;
    ++store.made;
    store.lent.push_back(std::move(texture));
    return store.lent.back().get();
}

void PictureStore::GiveBack(sf::RenderTexture* texture) {
    Textures& store = Store();
    for (auto it = store.lent.begin(); it != store.lent.end(); ++it)
        if (it->get() == texture) {
            if (store.spare.size() < kSpareTextures) store.spare.push_back(std::move(*it));
            store.lent.erase(it);
            return;
        }
}

std::uint64_t PictureStore::GetLoan() { return Store().loan; }

void PictureStore::Release() {
    Textures& store = Store();
    store.lent.clear();
    store.spare.clear();
    ++store.loan;
}

void PictureStore::Prepare(std::size_t count, unsigned int width, unsigned int height) {
    Textures& store = Store();
    count = std::min(count, kSpareTextures);
    while (store.spare.size() < count) {
        auto texture = std::make_unique<sf::RenderTexture>();
        if (!texture->create(width, height)) return;
        ++store.made;
        store.spare.push_back(std::move(texture));
    }
}

int PictureStore::GetMade() { return Store().made; }

std::size_t PictureStore::GetSpare() { return Store().spare.size(); }
