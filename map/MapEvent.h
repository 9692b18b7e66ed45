#pragma once
// A thing on a walkable map that reacts to the hero. Each tick the scene
// offers every event the hero's collision box (before the hero moves), the
// facing and the frame time; an event that answers true is activated, if it
// needs the accept key only together with a fresh press; a finished event is
// dropped from the scene's list.
#include <SFML/Graphics/Rect.hpp>
#include <cstdint>

#include "core/Enums.h"
#include "core/SaveArchiveFwd.h"
#include "presentation/Node.h"

class SceneManager;

class MapEvent {
public:
    MapEvent() = default;
    explicit MapEvent(bool needsButton) : m_needsButton(needsButton) {}
    virtual ~MapEvent() = default;

    // Whether the event reacts to this hero; moving events move here too.
    virtual bool ActivateAt(sf::Rect<float> heroBox, Enums::Direction facing, float seconds) {
        (void)heroBox;
        (void)facing;
        (void)seconds;
        return true;
    }
    virtual void Activate() { m_activated = true; }
    // Re-attaches what loading does not restore (sprites, groups).
    virtual void AfterLoad(SceneManager* scene) { (void)scene; }

    // The event record every kind starts with: needs a key, activated,
    // finished.
    void save(SaveArchive::Output& ar, std::uint32_t version) const;
    void load(SaveArchive::Input& ar, std::uint32_t version);

    bool NeedButtonPress() const { return m_needsButton; }
    bool IsFinished() const { return m_finished; }

protected:
    // Takes a sprite of the scene's tree out of its parent and deletes it.
    static void DeleteSprite(Node*& sprite) {
        if (!sprite) return;
        if (Node* parent = sprite->GetParent()) parent->removeChild(sprite);
        delete sprite;
        sprite = nullptr;
    }

    bool m_needsButton = false;
    bool m_activated = false;
    bool m_finished = false;
};
