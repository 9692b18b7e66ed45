/*
 * Manages one atlas texture borrowed from PictureStore and the places cut into it. Lend records
 * the store's loan number; GetTexture and the destructor use the texture only while that number is
 * still current, and LoseReleased drops it once it is not. Places come from the free list first,
 * then fresh from a counter up to across x down.
 */
#include "map/PictureAtlas.h"

#include <SFML/Graphics/Texture.hpp>

#include <algorithm>

#include "map/PictureStore.h"

PictureAtlas::PictureAtlas(unsigned int placeWidth, unsigned int placeHeight, unsigned int across,
                           unsigned int down)
    : m_placeWidth(placeWidth),
      m_placeHeight(placeHeight),
      m_across(std::max(1u, across)),
      m_down(std::max(1u, down)),
      m_capacity(static_cast<std::size_t>(m_across) * m_down) {}

PictureAtlas::~PictureAtlas() {
    // After a release the store has freed the texture already, so nothing is given back.
    if (m_texture && m_loan == PictureStore::GetLoan()) PictureStore::GiveBack(m_texture);
}

sf::Vector2f PictureAtlas::PlaceOf(int place) const {
    const unsigned int at = static_cast<unsigned int>(place);
    // Places run row by row: 4 across with 32 px places puts place 6 at column 2, row 1, pixel
    // (64, 32).
    return {static_cast<float>(at % m_across * m_placeWidth), static_cast<float>(at / m_across * m_placeHeight)};
}

sf::RenderTexture* PictureAtlas::Lend() {
    if (m_texture) return m_texture;
    const std::size_t width = static_cast<std::size_t>(m_across) * m_placeWidth;
    const std::size_t height = static_cast<std::size_t>(m_down) * m_placeHeight;
    m_texture = width <= sf::Texture::getMaximumSize() && height <= sf::Texture::getMaximumSize()
                    ? PictureStore::Lend(static_cast<unsigned int>(width), static_cast<unsigned int>(height))
                    : nullptr;
    m_loan = PictureStore::GetLoan();
    return m_texture;
}

const sf::Texture* PictureAtlas::GetTexture() const {
    return m_texture && m_loan == PictureStore::GetLoan() ? &m_texture->getTexture() : nullptr;
}

bool PictureAtlas::LoseReleased() {
    if (!m_texture || m_loan == PictureStore::GetLoan()) return false;
    m_texture = nullptr;
    return true;
}

int PictureAtlas::TakeFree() {
    if (!m_freePlaces.empty()) {
        const int place = m_freePlaces.back();
        m_freePlaces.pop_back();
        return place;
    }
    if (m_placesMade < m_capacity) return static_cast<int>(m_placesMade++);
    return -1;
}

void PictureAtlas::GiveBack(int place) { m_freePlaces.push_back(place); }

void PictureAtlas::FreeAll() {
    m_freePlaces.clear();
    m_placesMade = 0;
}
