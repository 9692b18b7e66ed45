/*
 * Builds effect animations from a table row chosen by kind: a sprite part is centred on the target
 * area, shifted by the row's offset, then moves by the row's translation and grows to the row's
 * scaling over 0.2 seconds. The group variant reduces its targets to one mean point and reuses the
 * area variant. Text animations follow the same pattern with a text part. Each animation is
 * returned to the caller, who owns it.
 */
#include "presentation/AnimationFactory.h"

#include <SFML/Graphics/Sprite.hpp>

#include "battle/Entity.h"
#include "core/SoundController.h"
#include "presentation/Animation.h"
#include "presentation/AnimationPartSprite.h"
#include "presentation/AnimationPartText.h"
#include "presentation/EntityNode.h"

namespace {

// The offset moves the start away from the centred position; the translation is the whole movement
// made by the end; the scaling is the size reached at the end.
struct EffectRow {
    TextureList::TextureFiles texture;
    float offsetX, offsetY;
    float translationX, translationY;
    float scaling;
    SoundController::Sounds sound;
};

// Indexed by AnimationFactory::AnimationList.
const EffectRow kEffects[] = {
    {TextureList::Fireball, 0.f, 0.f, 0.f, 0.f, 3.f, SoundController::Fire},
    {TextureList::Water, 0.f, -50.f, 0.f, 50.f, 1.f, SoundController::Water},
    {TextureList::Stone, 0.f, -75.f, 0.f, 75.f, 1.f, SoundController::Stone},
    {TextureList::Wind, 30.f, 0.f, -30.f, 0.f, 1.f, SoundController::Wind},
    {TextureList::Sword, 0.f, -75.f, 0.f, 75.f, 1.f, SoundController::Hit},
};
// The count comes from the array, so Find's bound always matches the rows present.
constexpr int kEffectCount = static_cast<int>(sizeof(kEffects) / sizeof(kEffects[0]));

const EffectRow* Find(AnimationFactory::AnimationList kind) {
    const int index = static_cast<int>(kind);
    // A kind outside the rows, such as a value cast from 5, gives null rather than reading past
    // the array.
    return index >= 0 && index < kEffectCount ? &kEffects[index] : nullptr;
}

// The length of every effect and text animation, with its single part running from 0 to this time.
constexpr float kEffectLength = 0.2f;

// A partless animation for an effect that has nowhere to show: it keeps the
// timing and the sound of a shown one.
Animation* SoundOnly(const EffectRow& row) {
    SoundController::GetInstance()->PlaySound(row.sound);
    return new Animation(kEffectLength);
}

}  // namespace

AnimationFactory::AnimationList AnimationFactory::GetAnimationTypeFor(std::set<BattleEnums::AttackType>* attackTypes,
                                                                      std::set<BattleEnums::EffectType>*) {
    if (!attackTypes || attackTypes->empty()) return Fireball;
    // std::set is ordered, so begin() is the attack type with the lowest enum value.
    switch (*attackTypes->begin()) {
        case BattleEnums::Physical: return Sword;
        case BattleEnums::Fire: return Fireball;
        case BattleEnums::Water: return Water;
        case BattleEnums::Stone: return Stone;
        case BattleEnums::Wind: return Wind;
        default: return Fireball;
    }
}

Animation* AnimationFactory::GetAnimation(AnimationList kind, sf::Rect<float> area) {
    const EffectRow* row = Find(kind);
    if (!row) return nullptr;
    auto* animation = new Animation(kEffectLength);
    auto* part = new AnimationPartSprite(row->texture);
    const sf::Rect<float> sprite = part->GetBounds();
    sf::Transform start;
    start.translate(area.left, area.top);
    // Centring example: for an area 100 wide and a sprite 40 wide, x moves by 30 plus offsetX. The
    // water row starts 50 above centre and translates down 50, so it ends centred.
    start.translate((area.width - sprite.width) * 0.5f + row->offsetX, (area.height - sprite.height) * 0.5f + row->offsetY);
    part->SetStartTransform(start);
    part->SetTiming(0.f, kEffectLength);
    part->SetTranslation(row->translationX, row->translationY);
    part->SetScaling(row->scaling);
    animation->AddStep(part);
    SoundController::GetInstance()->PlaySound(row->sound);
    return animation;
}

bool AnimationFactory::GetTargetArea(Entity* target, sf::Rect<float>& area) {
    if (!target || !target->GetNode()) return false;
    // Only the node's own transform is applied, not those of its parents.
    area = target->GetNode()->getTransform().transformRect(target->GetBattleSprite()->getLocalBounds());
    return true;
}

Animation* AnimationFactory::GetAnimation(AnimationList kind, std::vector<Entity*>* targets) {
    const EffectRow* row = Find(kind);
    if (!row) return nullptr;
    float sumX = 0.f;
    float sumY = 0.f;
    int shown = 0;
    if (targets) {
        for (Entity* target : *targets) {
            sf::Rect<float> area;
            if (!GetTargetArea(target, area)) continue;
            // Each target adds the centre of its sprite rectangle.
            sumX += area.left + area.width * 0.5f;
            sumY += area.top + area.height * 0.5f;
            ++shown;
        }
    }
    // The mean of no positions is no position at all.
    if (shown == 0) return SoundOnly(*row);
    // A zero-size rectangle at the mean centre makes the area variant put the sprite's middle on
    // that point. For example, centres at (100, 50) and (200, 150) give (150, 100).
    return GetAnimation(kind, sf::Rect<float>(sumX / static_cast<float>(shown), sumY / static_cast<float>(shown), 0.f, 0.f));
}

Animation* AnimationFactory::GetAnimation(AnimationList kind, Entity* target) {
    if (!Find(kind)) return nullptr;
    sf::Rect<float> area;
    // Unlike the group variant, a missing node gives null here and no sound plays.
    if (!GetTargetArea(target, area)) return nullptr;
    return GetAnimation(kind, area);
}

Animation* AnimationFactory::GetTextAnimation(Entity* target, std::string text, sf::Color colour) {
    if (!target || !target->GetNode()) return nullptr;
    // The global bounding box is used here, while effects use only the node's local transform.
    const sf::Rect<float> box = target->GetNode()->getGlobalBoundingBox();
    auto* animation = new Animation(kEffectLength);
    auto* part = new AnimationPartText(std::move(text), colour, 12);
    const sf::Rect<float> bounds = part->GetBounds();
    sf::Transform start;
    start.translate(box.left, box.top);
    start.translate((box.width - bounds.width) * 0.5f, (box.height - bounds.height) * 0.5f);
    part->SetStartTransform(start);
    part->SetTiming(0.f, kEffectLength);
    // The text drifts 3 left and 10 up while growing to one and a half times its size.
    part->SetTranslation(-3.f, -10.f);
    part->SetScaling(1.5f);
    animation->AddStep(part);
    return animation;
}
