/*
 * Implements the scene base. The constructor builds the screen tree (the hidden menu, then the
 * party bars) from the controller's window. NextTick advances the world, the screen tree and the
 * animations before the subclass's Tick. Draw renders the world through the camera view and the
 * screen tree through the default view. Subclasses put their world under m_mainNode and may hang
 * m_animationNode in it; the destructor untangles that before deleting the roots. Animations stay
 * in m_animations until they report finished.
 */
#include "scenes/SceneManager.h"

#include <cmath>
#include <iostream>

#include <SFML/Graphics/Sprite.hpp>

#include "core/LoadCheck.h"
#include "core/SaveArchive.h"
#include "game/GameController.h"
#include "presentation/Animation.h"
#include "presentation/DrawableNode.h"
#include "presentation/EntityBarsNode.h"
#include "presentation/MenuNode.h"
#include "presentation/Node.h"

SceneManager::SceneManager() {
    GameController* controller = GameController::getInstance();
    m_renderTarget = controller->GetRenderTarget();
    m_windowWidth = controller->GetWindowWidth();
    m_windowHeight = controller->GetWindowHeight();
    // The camera starts at the window centre (800 by 600 gives 400, 300), which is the default
    // view's own centre. World coordinates then equal window pixels until a subclass moves the
    // camera. Odd sizes lose the half pixel (801 gives 400).
    m_cameraX = static_cast<float>(m_windowWidth / 2);
    m_cameraY = static_cast<float>(m_windowHeight / 2);
    m_animationNode = new Node();
    m_gui = new Node();
    m_menu = new MenuNode(m_windowWidth);
    m_menu->setVisibility(false);
    m_gui->addChild(m_menu);
    m_memberStats = new Node();
    m_gui->addChild(m_memberStats);
}

SceneManager::~SceneManager() {
    for (Animation* animation : m_animations) delete animation;
    m_animations.clear();
    // The animation node may hang in the world tree; delete it only once.
    const bool animationNodeInTree = m_animationNode->GetParent() != nullptr;
    if (animationNodeInTree) m_animationNode->GetParent()->removeChild(m_animationNode);
    // It was detached above, so deleting the world root next cannot reach it a second time.
    delete m_animationNode;
    delete m_mainNode;
    delete m_gui;
}

void SceneManager::NextTick() {
    const float seconds = GameController::getInstance()->GetTickTimeSeconds();
    if (m_mainNode) m_mainNode->Tick(seconds);
    m_gui->Tick(seconds);
    // count fixes how many animations were present on entry. Any that an animation's PassTime adds
    // through AddAnimation land past it and are kept, unadvanced, until the next tick. Indexing
    // rather than iterators stays valid if such a push_back reallocates. Survivors are packed
    // forward in place: [a, b finished, c] becomes [a, c] with kept 2.
    const std::size_t count = m_animations.size();
    std::size_t kept = 0;
    for (std::size_t i = 0; i < m_animations.size(); ++i) {
        Animation* animation = m_animations[i];
        if (i < count) {
            animation->PassTime(seconds);
            if (animation->IsFinished()) {
                delete animation;
                continue;
            }
        }
        m_animations[kept++] = animation;
    }
    m_animations.resize(kept);
    // The subclass's Tick sees the state after this frame's time has passed.
    Tick();
}

void SceneManager::Draw() {
    if (!m_renderTarget) return;
    sf::View view = m_renderTarget->getDefaultView();
    // Flooring keeps the world on whole pixels: a camera at 400.7, 300.2 draws centred on 400,
    // 300.
    view.setCenter(std::floor(m_cameraX), std::floor(m_cameraY));
    m_renderTarget->setView(view);
    if (m_mainNode) m_mainNode->draw(*m_renderTarget, sf::Transform::Identity);
    // The screen tree, and whatever draws after it, uses window coordinates again.
    m_renderTarget->setView(m_renderTarget->getDefaultView());
    m_gui->draw(*m_renderTarget, sf::Transform::Identity);
}

DrawableNode* SceneManager::AddCenteredPicture(TextureList::TextureFiles texture) {
    auto* picture = new sf::Sprite(*TextureList::getTexture(texture));
    const sf::FloatRect size = picture->getLocalBounds();
    auto* node = new DrawableNode(picture);
    node->setBoundingBox(size);
    // Each half is truncated by integer division: window width 800 and picture width 301 give 499
    // / 2 = 249.
    node->moveNode(static_cast<float>(static_cast<int>(static_cast<float>(m_windowWidth) - size.width) / 2),
                   static_cast<float>(static_cast<int>(static_cast<float>(m_windowHeight) - size.height) / 2));
    m_gui->addChild(node);
    return node;
}

void SceneManager::SetPictureMenuLook(MenuNode* menu, int fontSize, int spacing) {
    menu->SetPadding(8, 8);
    menu->SetBackgroundColor(sf::Color::Transparent);
    menu->SetForegroundColor(sf::Color::Black);
    menu->SetOutlineColor(sf::Color::Transparent);
    menu->SetSelectedTexture(TextureList::getTexture(TextureList::MenuSelected));
    menu->SetFontSize(fontSize);
    menu->SetSpacing(spacing);
}

void SceneManager::AddSubMenu(MenuNode* menu) { m_menu->addChild(menu); }

void SceneManager::AddAnimation(Animation* animation) {
    if (!animation) {
        std::cout << "Tried playing invalid Animation" << std::endl;
        return;
    }
    m_animations.push_back(animation);
}

void SceneManager::DrawScene() {
    if (m_renderTarget && m_mainNode) m_mainNode->draw(*m_renderTarget, sf::Transform::Identity);
}

void SceneManager::DrawGui() {
    if (m_renderTarget) m_gui->draw(*m_renderTarget, sf::Transform::Identity);
}

void SceneManager::SetMemberStats() {
    Party* party = GameController::getInstance()->getParty();
    const int slots = Configuration::GetInstance()->GetMaxPartySize();
    if (slots <= 0) return;
    // The bars share the width left after a 10-pixel margin. For width 800 and 4 slots, step is
    // 197 and bars start at x 10, 207, 404 and 601, all 45 pixels above the bottom. The early
    // return keeps a zero slot count from dividing.
    const int step = (m_windowWidth - 10) / slots;
    for (int i = 0; i < slots; ++i) {
        auto* bars = new EntityBarsNode(i, party);
        bars->moveNode(static_cast<float>(10 + i * step), static_cast<float>(m_windowHeight - 45));
        m_memberStats->addChild(bars);
    }
}

// Writes nothing; the archive records only the class version.
void SceneManager::save(SaveArchive::Output& ar, std::uint32_t version) const {
    (void)ar;
    (void)version;
}

void SceneManager::load(SaveArchive::Input& ar, std::uint32_t version) {
    (void)ar;
    (void)version;
    // Nothing is read; the scene only reports itself loaded, with its type, to LoadCheck.
    LoadCheck::NoteLoaded(ar, this, typeid(SceneManager));
}
