#pragma once
// Walks the real program's hero across a walkable map by real key holds,
// with pictures of its window as the only feedback. The replica (the same
// map built here from the same seed) and the game belong to the caller; the
// pilot owns its pictures of the map and its own X connection.
//
// How it sees: the replica's whole map is drawn once without figures; a
// picture of the window is placed on it by its pixels (the minimap and the
// party's bars left out, figures tolerated), which gives the camera and so
// the hero, except on an axis where the camera stands at the map's edge:
// there the hero's own frames are sought where the picture differs from the
// map. Hidden under a roof there, the hero is where the last hold on the
// replica's map would have taken it.
//
// Use: build the replica as the program builds that map (the village of
// the fixed clock's seed, or DungeonConfiguration(...).GetLevel(n)), make a
// Pilot once the map shows, then WalkTo, Face and the game's own Press for
// the accept key. Walk-on events (stairs, the dungeon entrance) want
// WalkTo(x, y) then Return; faced ones (shop doors, chests, a waiting hero)
// WalkTo(x, y, true) then Return. A box or menu over the map may still be
// read as the map: close it before walking. After a battle the same pilot
// goes on; a new map wants a new pilot.
#include <gtest/gtest.h>

#include <SFML/Graphics/Image.hpp>
#include <SFML/Graphics/RenderTexture.hpp>
#include <SFML/System/Vector2.hpp>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/Enums.h"
#include "map/Map.h"
#include "map/TileMap.h"
#include "presentation/AnimatedNode.h"
#include "presentation/Texture.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerMoveable.h"
#include "tests/played/DirectDisplay.h"
#include "tests/played/PlayedGame.h"

// The pixel loops run optimised and uninstrumented even in a sanitizer
// build, so a locate stays well under a frame budget of the walk.
#if defined(__GNUC__) && !defined(__clang__)
#define RPG_PILOT_FAST __attribute__((optimize("O2"), no_sanitize_address, no_sanitize_undefined))
#define RPG_PILOT_INLINE __attribute__((always_inline, optimize("O2"), no_sanitize_address, no_sanitize_undefined))
#elif defined(__clang__)
#define RPG_PILOT_FAST __attribute__((no_sanitize("address", "undefined")))
#define RPG_PILOT_INLINE __attribute__((always_inline, no_sanitize("address", "undefined")))
#else
#define RPG_PILOT_FAST
#define RPG_PILOT_INLINE
#endif

namespace test {

class Pilot {
public:
    enum class Walk { Arrived, Interrupted, Stuck };

    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;
    static constexpr int kTile = 32;
    // The hero's frame and its collision box inside it.
    static constexpr int kHeroWidth = 32;
    static constexpr int kHeroHeight = 36;
    static constexpr float kBoxLeft = 8.f;
    static constexpr float kBoxTop = 20.f;
    static constexpr float kBoxSize = 16.f;

    // Draws the replica's map once (its tile layers and still sprites, no
    // moving figure). The replica must outlive the pilot.
    Pilot(PlayedGame& game, SceneManagerMoveable& replica) : Pilot(&game, replica) {}

    // A pilot that only reads given pictures (no program to walk).
    explicit Pilot(SceneManagerMoveable& replica) : Pilot(nullptr, replica) {}

    // The hero's position (the node's top left, as the replica's
    // GetHeroPosition gives it) read from a screenshot of the real window;
    // nullopt when the screen is not this map.
    std::optional<sf::Vector2f> Locate() {
        if (!m_game) return std::nullopt;
        return Locate(Screenshot());
    }

    // The same from a given picture of the window.
    std::optional<sf::Vector2f> Locate(const sf::Image& screen) {
        const auto start = std::chrono::steady_clock::now();
        std::optional<sf::Vector2f> found = Find(screen);
        const double ms =
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
        ++m_locates;
        m_totalMs += ms;
        m_maxMs = std::max(m_maxMs, ms);
        if (found) m_prior = *found;
        return found;
    }

    // The game's window now: read directly where the X libraries load,
    // else through the game's spawned capture.
    sf::Image Screenshot() {
        if (!m_game) return sf::Image();
        Connect();
        if (m_direct && m_direct->Usable()) {
            sf::Image picture = m_direct->Screenshot();
            if (picture.getSize().x > 0) return picture;
        }
        return m_game->Screenshot();
    }

    // Holds a key (an X key name) for `holdMs`, then waits `afterMs`: a
    // step as short as asked, which a frame most likely sees (one that does
    // not shows as no move, and the next is longer), and then until a frame
    // has drawn the hero where the step took him. Walking reads the keys as
    // held, so a key-up the game missed merges no presses.
    // Frames that did not come fail the test (DirectDisplay::Hold).
    // With `framesDown` 2 a frame begun after the key went down surely saw
    // it (a step that did not move asks for that).
    void Hold(const std::string& key, int holdMs, int afterMs, int framesDown = 1) {
        if (!m_game) return;
        Connect();
        if (m_direct && m_direct->Usable()) {
            if (const std::string failed = m_direct->Hold(key, holdMs, afterMs, framesDown, 1); !failed.empty())
                ADD_FAILURE() << failed;
        } else {
            m_game->Hold(key, holdMs, afterMs);
        }
    }

    // The facing read from the hero's frame in the last successful locate.
    std::optional<Enums::Direction> LastFacing() const { return m_facing; }
    // The last position found (or the replica's start before the first).
    sf::Vector2f LastPosition() const { return m_prior; }
    // Tells the pilot where to look first (after a load, say).
    void ExpectAt(sf::Vector2f heroPosition) { m_prior = heroPosition; }

    // A walk's limit is told in frames (FrameBudget).
    static constexpr long long kFramesPerSecond = FrameBudget::kPerSecond;

    // Walks by a shortest path over walkable tiles until the centre of the
    // hero's box is on tile (x, y), its box wholly inside it, or with
    // `adjacent` on a walkable neighbour of it, then faces it. Short holds,
    // a new locate after each. Gives up (Stuck) once the game has drawn
    // `frames` frames since the walk began (FrameBudget: a loaded machine's
    // slow frames each take the hero as far as their time allows).
    Walk WalkTo(int tileX, int tileY, bool adjacent = false, long long frames = 60 * kFramesPerSecond) {
        if (!m_game) return Walk::Interrupted;
        const sf::Vector2i goal(tileX, tileY);
        const FrameBudget budget(*m_game, frames);
        std::optional<sf::Vector2f> before;
        std::string lastKey;
        int lastHold = 0;
        int still = 0;
        // Overshoots on the last tile: frames too far apart to stop within
        // kArrive.
        int flips = 0;
        float lastOff = 0.f;
        m_clock.clear();
        while (budget.Left()) {
            const std::optional<sf::Vector2f> now = LocateSteady();
            if (!now) return Walk::Interrupted;
            NoteFrames();
            const sf::Vector2f centre = BoxCentre(*now);
            if (before && !lastKey.empty()) {
                const float moved = std::fabs(centre.x - BoxCentre(*before).x) + std::fabs(centre.y - BoxCentre(*before).y);
                if (moved < 1.f) ++still;
                else still = 0;
                // The pace from what the hero was seen to walk, over the
                // time the key was seen: a hold shorter than a frame still
                // walks the whole frame (the game moves each frame by the
                // time since the one before). A guessed place teaches none.
                if (moved >= 1.f && m_sawHero && m_sawBefore && !m_blocked)
                    m_pace = std::clamp(0.6f * m_pace + 0.4f * moved / SeenMs(lastHold), 0.05f, 2.f);
            }
            if (still >= 8) return Walk::Stuck;
            before = now;
            m_sawBefore = m_sawHero;

            const sf::Vector2i here = TileOf(*now);
            const std::vector<sf::Vector2i> path = FindPath(m_replica->GetMap(), here, goal, adjacent);
            if (path.empty()) return Walk::Stuck;
            const sf::Vector2f middle = TileCentre(here);
            const sf::Vector2f error = centre - middle;
            if (path.size() == 1) {
                // On the last tile: centre the box well inside it.
                // Frames that each walk farther than the window step over
                // it: after overshoots, the box anywhere wholly inside the
                // tile with a pixel to spare is there.
                const float arrive = flips >= 2 ? kArriveCoarse : kArrive;
                if (std::fabs(error.x) <= arrive && std::fabs(error.y) <= arrive) {
                    if (adjacent && here != goal) Face(DirectionTo(here, goal));
                    return Walk::Arrived;
                }
                const bool alongX = std::fabs(error.x) >= std::fabs(error.y);
                const float off = alongX ? error.x : error.y;
                if (lastOff != 0.f && (off > 0) != (lastOff > 0)) ++flips;
                lastOff = off;
                lastKey = alongX ? (off > 0 ? "Left" : "Right") : (off > 0 ? "Up" : "Down");
                lastHold = Step(lastKey, HoldFor(std::fabs(off), still));
                continue;
            }
            const sf::Vector2i step = path[1] - here;
            const bool horizontal = step.x != 0;
            const float across = horizontal ? error.y : error.x;
            if (std::fabs(across) > kAlign) {
                // Off the lane: a box over two rows catches on every corner.
                lastKey = horizontal ? (across > 0 ? "Up" : "Down") : (across > 0 ? "Left" : "Right");
                lastHold = Step(lastKey, HoldFor(std::fabs(across), still));
                continue;
            }
            std::size_t run = 1;
            while (run + 1 < path.size() && path[run + 1] - path[run] == step) ++run;
            const sf::Vector2f end = TileCentre(path[run]);
            const float distance = horizontal ? std::fabs(end.x - centre.x) : std::fabs(end.y - centre.y);
            lastKey = KeyOf(step);
            lastHold = Step(lastKey, HoldFor(distance, still));
        }
        m_trace.push_back("the walk to " + std::to_string(tileX) + "," + std::to_string(tileY) + " ran over its " +
                          std::to_string(frames) + " frames");
        return Walk::Stuck;
    }

    // Turns to face a direction, moving a frame's step at most (none toward
    // a wall): the shortest hold a frame may see first, longer ones while
    // the hero's frame shows another facing.
    void Face(Enums::Direction direction) {
        const char* keys[] = {"Up", "Right", "Down", "Left"};
        for (int hold : {25, 40, 60}) {
            Step(keys[static_cast<int>(direction) & 3], hold);
            if (!LocateSteady()) return;
            if (m_facing && *m_facing == direction) return;
            // Hidden, the hero cannot show its facing: one hold most frames
            // see, no more.
            if (!m_facing) {
                Step(keys[static_cast<int>(direction) & 3], 50);
                return;
            }
        }
    }

    // The map tile under the centre of the hero's box.
    static sf::Vector2i TileOf(sf::Vector2f hero) {
        const sf::Vector2f c = BoxCentre(hero);
        return {static_cast<int>(std::floor(c.x / kTile)), static_cast<int>(std::floor(c.y / kTile))};
    }
    static sf::Vector2f BoxCentre(sf::Vector2f hero) {
        return {hero.x + kBoxLeft + kBoxSize / 2, hero.y + kBoxTop + kBoxSize / 2};
    }
    static sf::Vector2f TileCentre(sf::Vector2i tile) {
        return {static_cast<float>(tile.x * kTile + kTile / 2), static_cast<float>(tile.y * kTile + kTile / 2)};
    }

    // A shortest path of 4-neighbour walkable tiles from `from` (included) to
    // `to`, or with `adjacent` to a walkable neighbour of `to`; empty when
    // there is none.
    static std::vector<sf::Vector2i> FindPath(const Map& map, sf::Vector2i from, sf::Vector2i to, bool adjacent) {
        const int width = static_cast<int>(map.GetWidth());
        const int height = static_cast<int>(map.GetHeight());
        auto inside = [&](sf::Vector2i t) { return t.x >= 0 && t.y >= 0 && t.x < width && t.y < height; };
        auto free = [&](sf::Vector2i t) {
            return inside(t) && !map.DoesCollide(static_cast<unsigned int>(t.x), static_cast<unsigned int>(t.y));
        };
        auto done = [&](sf::Vector2i t) {
            if (!adjacent) return t == to;
            const sf::Vector2i d = t - to;
            return std::abs(d.x) + std::abs(d.y) == 1;
        };
        if (!inside(from)) return {};
        std::vector<int> previous(static_cast<std::size_t>(width * height), -2);
        auto index = [&](sf::Vector2i t) { return static_cast<std::size_t>(t.y * width + t.x); };
        std::deque<sf::Vector2i> queue{from};
        previous[index(from)] = -1;
        const sf::Vector2i steps[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
        while (!queue.empty()) {
            const sf::Vector2i t = queue.front();
            queue.pop_front();
            if (done(t)) {
                std::vector<sf::Vector2i> path;
                for (int at = static_cast<int>(index(t)); at >= 0; at = previous[static_cast<std::size_t>(at)])
                    path.push_back({at % width, at / width});
                std::reverse(path.begin(), path.end());
                return path;
            }
            for (const sf::Vector2i& s : steps) {
                const sf::Vector2i n = t + s;
                if (!free(n) || previous[index(n)] != -2) continue;
                previous[index(n)] = static_cast<int>(index(t));
                queue.push_back(n);
            }
        }
        return {};
    }

    static Enums::Direction DirectionTo(sf::Vector2i from, sf::Vector2i to) {
        const sf::Vector2i d = to - from;
        if (std::abs(d.x) >= std::abs(d.y)) return d.x > 0 ? Enums::Right : Enums::Left;
        return d.y > 0 ? Enums::Down : Enums::Up;
    }

    // The last steps taken, one a line, for a failure's message.
    std::string Trace() const {
        std::string text;
        for (const std::string& line : m_trace) text += line + "\n";
        return text;
    }

    // The whole map as the pilot matches against it.
    const sf::Image& MapPicture() const { return m_mapPicture; }
    int Locates() const { return m_locates; }
    double MeanLocateMs() const { return m_locates ? m_totalMs / m_locates : 0.0; }
    double MaxLocateMs() const { return m_maxMs; }

private:
    Pilot(PlayedGame* game, SceneManagerMoveable& replica) : m_game(game), m_replica(&replica) {
        Map& map = replica.GetMap();
        m_mapWidth = static_cast<int>(map.GetWidth()) * kTile;
        m_mapHeight = static_cast<int>(map.GetHeight()) * kTile;
        m_minimap = sf::Vector2i(static_cast<int>(map.GetWidth()) * 2 + 2, static_cast<int>(map.GetHeight()) * 2 + 2);
        // The party's bars cover the bottom of a dungeon's window.
        Node* bars = replica.GetMemberStats();
        m_mapBottom = bars && !bars->GetChildren().empty() ? kScreenHeight - 48 : kScreenHeight;
        DrawMap();
        ReadHeroFrames();
        m_prior = replica.GetHeroPosition();
    }

    // Box centre this close to its tile's centre is there; a lane this close
    // is safe to walk along (the box has 8 px to either side).
    static constexpr float kArrive = 5.f;
    static constexpr float kArriveCoarse = 7.f;
    static constexpr float kAlign = 4.f;
    static constexpr int kSettleMs = 90;
    static constexpr int kMaxHoldMs = 450;
    // A pixel of the window that matches the map picture within this much
    // on every channel is taken as the same.
    static constexpr int kTolerance = 10;

    struct Sample {
        int x;
        int y;
    };
    struct FramePixel {
        int x;
        int y;
        std::uint32_t color;
    };

    // The direct connection, once the game's window is known.
    void Connect() {
        if (m_direct || !m_game || m_game->WindowId().empty()) return;
        m_direct =
            std::make_unique<DirectDisplay>(m_game->DisplayName(), m_game->WindowId(), m_game->FramesFile());
    }

    void Note(const std::string& line) {
        m_trace.push_back(line);
        if (m_trace.size() > 40) m_trace.pop_front();
    }

    RPG_PILOT_INLINE static bool Near(std::uint32_t a, std::uint32_t b) {
        if (a == b) return true;
        const int dr = static_cast<int>((a >> 16) & 255) - static_cast<int>((b >> 16) & 255);
        const int dg = static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255);
        const int db = static_cast<int>(a & 255) - static_cast<int>(b & 255);
        return dr <= kTolerance && dr >= -kTolerance && dg <= kTolerance && dg >= -kTolerance && db <= kTolerance &&
               db >= -kTolerance;
    }

    static std::string KeyOf(sf::Vector2i step) {
        if (step.x > 0) return "Right";
        if (step.x < 0) return "Left";
        return step.y > 0 ? "Down" : "Up";
    }

    // Holds the key and expects the hero where the same hold would take it
    // on the replica's map, in case the next picture hides it.
    int Step(const std::string& key, int holdMs) {
        Note("at " + std::to_string(m_prior.x) + "," + std::to_string(m_prior.y) + (m_sawHero ? " seen" : " guessed") +
             ": " + key + " " + std::to_string(holdMs) + " ms");
        Hold(key, holdMs, kSettleMs, m_stillSteps > 0 ? 2 : 1);
        // Where the game took the hero by the pace seen so far, in case the
        // next picture hides it; a wall on the way stops the guess there.
        const float distance = m_pace * SeenMs(holdMs);
        const float dx = key == "Left" ? -distance : key == "Right" ? distance : 0.f;
        const float dy = key == "Up" ? -distance : key == "Down" ? distance : 0.f;
        const sf::FloatRect box(m_prior.x + kBoxLeft, m_prior.y + kBoxTop, kBoxSize, kBoxSize);
        const sf::Vector2f move = SceneManagerMoveable::MoveWithCollision(m_replica->GetMap(), box, dx, dy);
        m_blocked = std::fabs(move.x) + std::fabs(move.y) < distance - 0.5f;
        m_prior += move;
        return holdMs;
    }

    // The time a hold of `holdMs` walks: at least one frame of the game's
    // present rate.
    float SeenMs(int holdMs) const { return std::max(static_cast<float>(holdMs), FrameMs()); }

    // The game's frame time of late, from the frames counted over the last
    // steps (a sixtieth of a second until known).
    float FrameMs() const {
        if (m_clock.size() < 2) return 1000.f / 60.f;
        const long long frames = m_clock.back().second - m_clock.front().second;
        const double ms =
            std::chrono::duration<double, std::milli>(m_clock.back().first - m_clock.front().first).count();
        return frames > 0 ? static_cast<float>(ms / static_cast<double>(frames)) : 1000.f / 60.f;
    }
    void NoteFrames() {
        const long long count = m_game ? m_game->Frames() : -1;
        if (count < 0) return;
        m_clock.push_back({std::chrono::steady_clock::now(), count});
        if (m_clock.size() > 8) m_clock.pop_front();
    }

    // How long to hold for a distance: a little short of it, since the last
    // frame before the key-up still moves; longer when nothing moved.
    int HoldFor(float distance, int still) {
        m_stillSteps = still;
        const float ms = 0.85f * distance / m_pace;
        return std::clamp(static_cast<int>(ms), 25 + 15 * std::min(still, 4), kMaxHoldMs);
    }

    // A locate that tolerates one odd picture (a frame torn by the capture).
    std::optional<sf::Vector2f> LocateSteady() {
        std::optional<sf::Vector2f> found = Locate();
        if (!found) {
            std::this_thread::sleep_for(std::chrono::milliseconds(150));
            found = Locate();
        }
        return found;
    }

    void DrawMap() {
        sf::RenderTexture target;
        target.create(static_cast<unsigned int>(m_mapWidth), static_cast<unsigned int>(m_mapHeight));
        target.clear(sf::Color::Black);
        for (int index : {5, 6, 0, 1})
            if (TileMap* layer = m_replica->GetTileMap(index)) target.draw(*layer);
        // Still sprites (a hero waiting to join) belong to the map; every
        // animated figure moves, the hero included.
        if (Node* middle = m_replica->GetMiddleNode())
            for (Node* child : middle->GetChildren())
                if (child->IsVisible() && !dynamic_cast<AnimatedNode*>(child)) child->draw(target, sf::Transform::Identity);
        for (int index : {2, 3, 4})
            if (TileMap* layer = m_replica->GetTileMap(index)) target.draw(*layer);
        target.display();
        m_mapPicture = target.getTexture().copyToImage();
        m_map.resize(static_cast<std::size_t>(m_mapWidth) * static_cast<std::size_t>(m_mapHeight));
        PackAll(m_mapPicture.getPixelsPtr(), m_map.data(), m_map.size());

        // What is drawn over the figures, alone on a clear target: colour
        // times alpha and the alpha, so a figure under it can be foreseen.
        target.clear(sf::Color::Transparent);
        for (int index : {2, 3, 4})
            if (TileMap* layer = m_replica->GetTileMap(index)) target.draw(*layer);
        target.display();
        const sf::Image above = target.getTexture().copyToImage();
        const sf::Uint8* over = above.getPixelsPtr();
        m_above.resize(m_map.size());
        m_aboveAlpha.resize(m_map.size());
        PackAll(over, m_above.data(), m_above.size());
        for (std::size_t i = 0; i < m_map.size(); ++i) m_aboveAlpha[i] = over[4 * i + 3];
    }

    // A figure's pixel as it shows under what is drawn over the figures.
    RPG_PILOT_INLINE static std::uint32_t Under(std::uint32_t above, int alpha, std::uint32_t color) {
        if (alpha == 0) return color;
        std::uint32_t result = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int channel = static_cast<int>((above >> shift) & 255) +
                                static_cast<int>((color >> shift) & 255) * (255 - alpha) / 255;
            result |= static_cast<std::uint32_t>(channel < 255 ? channel : 255) << shift;
        }
        return result;
    }

    void ReadHeroFrames() {
        const sf::Image sheet = TextureList::getTexture(TextureList::Hero)->copyToImage();
        for (int row = 0; row < 4; ++row)
            for (int column = 0; column < 3; ++column) {
                std::vector<FramePixel> frame;
                for (int y = 0; y < kHeroHeight; ++y)
                    for (int x = 0; x < kHeroWidth; ++x) {
                        const unsigned int sx = static_cast<unsigned int>(column * kHeroWidth + x);
                        const unsigned int sy = static_cast<unsigned int>(row * kHeroHeight + y);
                        if (sx >= sheet.getSize().x || sy >= sheet.getSize().y) continue;
                        const sf::Color c = sheet.getPixel(sx, sy);
                        if (c.a < 250) continue;
                        frame.push_back({x, y, (static_cast<std::uint32_t>(c.r) << 16) |
                                                   (static_cast<std::uint32_t>(c.g) << 8) | c.b});
                    }
                m_frames[static_cast<std::size_t>(row * 3 + column)] = std::move(frame);
            }
    }

    // Whether a window pixel is drawn by the map (not the minimap, not the
    // party's bars along the bottom).
    bool IsMapArea(int x, int y) const { return !(x < m_minimap.x && y < m_minimap.y) && y < m_mapBottom; }

    static sf::Vector2i OffsetFor(sf::Vector2f hero, int mapWidth, int mapHeight) {
        const float cx = std::clamp(hero.x + kBoxLeft, kScreenWidth / 2.f, mapWidth - kScreenWidth / 2.f);
        const float cy = std::clamp(hero.y + kBoxTop, kScreenHeight / 2.f, mapHeight - kScreenHeight / 2.f);
        return {static_cast<int>(std::floor(cx)) - kScreenWidth / 2, static_cast<int>(std::floor(cy)) - kScreenHeight / 2};
    }

    std::optional<sf::Vector2f> Find(const sf::Image& screen) {
        if (screen.getSize().x != static_cast<unsigned int>(kScreenWidth) ||
            screen.getSize().y != static_cast<unsigned int>(kScreenHeight))
            return std::nullopt;
        m_screen.resize(static_cast<std::size_t>(kScreenWidth * kScreenHeight));
        PackAll(screen.getPixelsPtr(), m_screen.data(), m_screen.size());
        if (m_samples.empty()) ChooseSamples();
        ChooseQuickSamples();

        const int maxX = m_mapWidth - kScreenWidth;
        const int maxY = m_mapHeight - kScreenHeight;
        const sf::Vector2i guess = OffsetFor(m_prior, m_mapWidth, m_mapHeight);
        // Near the expected view first, the whole map last.
        Match best;
        for (int reach : {kNear / 4, kNear}) {
            best = Search(guess.x - reach, guess.x + reach, guess.y - reach, guess.y + reach, guess);
            if (best.share >= kAccept) break;
        }
        if (best.share < kAccept) best = Search(0, maxX, 0, maxY, guess);
        if (best.share < kAccept) return std::nullopt;
        const sf::Vector2i offset = best.offset;

        // Away from the edges the camera sits on the box's top left (floored).
        sf::Vector2f hero(static_cast<float>(offset.x + kScreenWidth / 2) - kBoxLeft + 0.5f,
                          static_cast<float>(offset.y + kScreenHeight / 2) - kBoxTop + 0.5f);
        const bool clampedX = offset.x <= 0 || offset.x >= maxX;
        const bool clampedY = offset.y <= 0 || offset.y >= maxY;
        // Where the hero's sprite may lie on the window.
        const int centreX = kScreenWidth / 2 - static_cast<int>(kBoxLeft);
        const int centreY = kScreenHeight / 2 - static_cast<int>(kBoxTop);
        int x0 = centreX, x1 = centreX, y0 = centreY, y1 = centreY;
        const sf::Vector2f priorOnScreen(m_prior.x - static_cast<float>(offset.x), m_prior.y - static_cast<float>(offset.y));
        // At an edge the hero may stand anywhere between it and the centre
        // (on a map no wider than the window, anywhere at all).
        if (offset.x <= 0) x0 = -static_cast<int>(kBoxLeft);
        if (offset.x >= maxX) x1 = kScreenWidth - kHeroWidth + static_cast<int>(kBoxLeft);
        if (offset.y <= 0) y0 = -static_cast<int>(kBoxTop);
        if (offset.y >= maxY) y1 = kScreenHeight - kHeroHeight;
        const std::optional<HeroMatch> sprite = FindHero(offset, x0 - 1, x1 + 1, y0 - 1, y1 + 1, priorOnScreen);
        m_facing.reset();
        m_sawHero = sprite.has_value() || !(clampedX || clampedY);
        if (sprite) {
            m_facing = static_cast<Enums::Direction>(sprite->frame / 3);
            if (clampedX) hero.x = static_cast<float>(offset.x + sprite->x);
            if (clampedY) hero.y = static_cast<float>(offset.y + sprite->y);
        } else {
            // Hidden (under a roof): keep the last known place on that axis.
            if (clampedX) hero.x = std::clamp(m_prior.x, static_cast<float>(offset.x + x0), static_cast<float>(offset.x + x1));
            if (clampedY) hero.y = std::clamp(m_prior.y, static_cast<float>(offset.y + y0), static_cast<float>(offset.y + y1));
        }
        return hero;
    }

    struct Match {
        sf::Vector2i offset;
        double share = 0.0;
    };
    // Offsets this far around the expected one are tried first.
    static constexpr int kNear = 160;
    // The share of sample pixels that must match: figures and the hero
    // cover a few per cent of a view.
    static constexpr double kAccept = 0.85;

    // A dense grid to score the offsets that pass the quick test.
    void ChooseSamples() {
        for (int y = 3; y < kScreenHeight; y += 12)
            for (int x = 5; x < kScreenWidth; x += 12)
                if (IsMapArea(x, y)) m_samples.push_back({x, y});
    }

    // The quick test's pixels for this picture: in each cell of a coarse
    // grid the one most unlike its neighbours, since a wrong offset rarely
    // matches an edge while floors match anywhere.
    void ChooseQuickSamples() {
        constexpr int kCells = 8;
        constexpr int kCellWidth = kScreenWidth / kCells, kCellHeight = kScreenHeight / 6;
        std::vector<int> contrast(static_cast<std::size_t>(kCells * 6), -1);
        std::vector<Sample> chosen(contrast.size(), Sample{0, 0});
        auto channels = [](std::uint32_t a, std::uint32_t b) {
            return std::abs(static_cast<int>((a >> 16) & 255) - static_cast<int>((b >> 16) & 255)) +
                   std::abs(static_cast<int>((a >> 8) & 255) - static_cast<int>((b >> 8) & 255)) +
                   std::abs(static_cast<int>(a & 255) - static_cast<int>(b & 255));
        };
        for (const Sample& s : m_samples) {
            if (s.x + 3 >= kScreenWidth || s.y + 3 >= kScreenHeight) continue;
            const std::uint32_t here = m_screen[static_cast<std::size_t>(s.y * kScreenWidth + s.x)];
            const int value = channels(here, m_screen[static_cast<std::size_t>(s.y * kScreenWidth + s.x + 3)]) +
                              channels(here, m_screen[static_cast<std::size_t>((s.y + 3) * kScreenWidth + s.x)]);
            const std::size_t cell = static_cast<std::size_t>((s.y / kCellHeight) * kCells + s.x / kCellWidth);
            if (cell < contrast.size() && value > contrast[cell]) {
                contrast[cell] = value;
                chosen[cell] = s;
            }
        }
        m_quick.clear();
        for (std::size_t cell = 0; cell < chosen.size(); ++cell)
            if (contrast[cell] >= 0) m_quick.push_back(chosen[cell]);
    }

    RPG_PILOT_FAST Match Search(int x0, int x1, int y0, int y1, sf::Vector2i guess) const {
        const int maxX = m_mapWidth - kScreenWidth;
        const int maxY = m_mapHeight - kScreenHeight;
        x0 = std::max(x0, 0);
        y0 = std::max(y0, 0);
        x1 = std::min(x1, maxX);
        y1 = std::min(y1, maxY);
        const std::uint32_t* map = m_map.data();
        const std::uint32_t* screen = m_screen.data();
        const int mapWidth = m_mapWidth;
        const int quickMisses = static_cast<int>(m_quick.size()) / 4;
        // Plain pointers: the library's iterators are not optimised here.
        const Sample* quick = m_quick.data();
        const Sample* quickEnd = quick + m_quick.size();
        const Sample* all = m_samples.data();
        const Sample* allEnd = all + m_samples.size();
        Match best;
        long bestDistance = 0;
        for (int oy = y0; oy <= y1; ++oy)
            for (int ox = x0; ox <= x1; ++ox) {
                int misses = 0;
                for (const Sample* s = quick; s != quickEnd; ++s) {
                    if (!Near(screen[s->y * kScreenWidth + s->x], map[(oy + s->y) * mapWidth + ox + s->x]) &&
                        ++misses > quickMisses)
                        break;
                }
                if (misses > quickMisses) continue;
                int same = 0;
                for (const Sample* s = all; s != allEnd; ++s)
                    if (Near(screen[s->y * kScreenWidth + s->x], map[(oy + s->y) * mapWidth + ox + s->x])) ++same;
                const double share = static_cast<double>(same) / static_cast<double>(allEnd - all);
                const long distance = std::labs(ox - guess.x) + std::labs(oy - guess.y);
                if (share > best.share + 1e-9 || (share > best.share - 1e-9 && distance < bestDistance)) {
                    best.share = share;
                    best.offset = {ox, oy};
                    bestDistance = distance;
                }
            }
        return best;
    }

    // The hero's body inside its frame, where the differences gather, and
    // how far around a gathering the frames are tried.
    static constexpr int kBodyLeft = 8;
    static constexpr int kBodyRight = 24;
    static constexpr int kBodyTop = 4;
    static constexpr int kRefine = 5;

    struct HeroMatch {
        int x;
        int y;
        int frame;
        int score;
    };

    // The hero's sprite on the window, its top left in [x0, x1] x [y0, y1]:
    // first where the window differs most from the map, then the frame that
    // fits there best. Nothing when no frame fits.
    std::optional<HeroMatch> FindHero(sf::Vector2i offset, int x0, int x1, int y0, int y1, sf::Vector2f prior) {
        // Candidate places: few when the camera follows, around the
        // strongest gatherings of difference otherwise.
        std::vector<sf::Vector2i> places;
        if ((x1 - x0) * (y1 - y0) <= 64) {
            for (int y = y0; y <= y1; ++y)
                for (int x = x0; x <= x1; ++x) places.push_back({x, y});
        } else {
            SumDifferences(offset);
            std::vector<std::pair<int, sf::Vector2i>> blobs;
            for (int y = y0; y <= y1; y += 2)
                for (int x = x0; x <= x1; x += 2) {
                    const int sum = BodySum(x, y);
                    if (sum > 30) blobs.push_back({sum, {x, y}});
                }
            std::stable_sort(blobs.begin(), blobs.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
            std::vector<sf::Vector2i> centres;
            for (const auto& blob : blobs) {
                bool apart = true;
                for (const sf::Vector2i& c : centres)
                    if (std::abs(c.x - blob.second.x) < 16 && std::abs(c.y - blob.second.y) < 16) apart = false;
                if (apart) centres.push_back(blob.second);
                if (centres.size() >= 10) break;
            }
            // The expected place too, in case the hero hides in the noise.
            centres.push_back({static_cast<int>(std::lround(prior.x)), static_cast<int>(std::lround(prior.y))});
            // Every other place first, then the places around the best.
            for (const sf::Vector2i& c : centres)
                for (int y = c.y - kRefine; y <= c.y + kRefine; y += 2)
                    for (int x = c.x - kRefine; x <= c.x + kRefine; x += 2)
                        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) places.push_back({x, y});
            const std::optional<HeroMatch> coarse = BestFrame(places, offset);
            places.clear();
            if (coarse)
                for (int y = coarse->y - 1; y <= coarse->y + 1; ++y)
                    for (int x = coarse->x - 1; x <= coarse->x + 1; ++x)
                        if (x >= x0 && x <= x1 && y >= y0 && y <= y1) places.push_back({x, y});
        }
        const std::optional<HeroMatch> best = BestFrame(places, offset);
        // A frame is a few hundred opaque pixels; a fit of a fifth of the
        // smallest is no chance.
        std::size_t smallest = m_frames[0].size();
        for (const auto& frame : m_frames) smallest = std::min(smallest, frame.size());
        if (!best || best->score < static_cast<int>(smallest / 5) || best->score < 10) return std::nullopt;
        return best;
    }

    // The best fitting frame at any of the places.
    std::optional<HeroMatch> BestFrame(const std::vector<sf::Vector2i>& places, sf::Vector2i offset) const {
        std::optional<HeroMatch> best;
        for (const sf::Vector2i& place : places)
            for (std::size_t f = 0; f < m_frames.size(); ++f) {
                const int score = ScoreFrame(m_frames[f], place, offset);
                if (!best || score > best->score) best = HeroMatch{place.x, place.y, static_cast<int>(f), score};
            }
        return best;
    }

    // A summed-area table of the window's pixels that differ from the map
    // (the party's bars left out; the minimap may hide part of the hero and
    // counts).
    RPG_PILOT_FAST void SumDifferences(sf::Vector2i offset) {
        const std::uint32_t* map = m_map.data();
        const std::uint32_t* screen = m_screen.data();
        const int w = kScreenWidth + 1;
        m_sums.assign(static_cast<std::size_t>(w * (kScreenHeight + 1)), 0);
        int* sums = m_sums.data();
        for (int y = 0; y < kScreenHeight; ++y) {
            int row = 0;
            const std::uint32_t* seen = screen + y * kScreenWidth;
            const std::uint32_t* ground = map + (offset.y + y) * m_mapWidth + offset.x;
            for (int x = 0; x < kScreenWidth; ++x) {
                if (y < m_mapBottom && !Near(seen[x], ground[x])) ++row;
                sums[(y + 1) * w + x + 1] = sums[y * w + x + 1] + row;
            }
        }
    }

    // The differing pixels over the body of a frame with its top left there.
    int BodySum(int x, int y) const {
        const int w = kScreenWidth + 1;
        const int ax = std::clamp(x + kBodyLeft, 0, kScreenWidth), ay = std::clamp(y + kBodyTop, 0, kScreenHeight);
        const int bx = std::clamp(x + kBodyRight, 0, kScreenWidth), by = std::clamp(y + kHeroHeight, 0, kScreenHeight);
        const int* sums = m_sums.data();
        return sums[by * w + bx] - sums[ay * w + bx] - sums[by * w + ax] + sums[ay * w + ax];
    }

    // How well a frame with its top left at `place` explains the window:
    // one for each pixel where the figure would show and does, less one
    // where the map shows instead.
    RPG_PILOT_FAST int ScoreFrame(const std::vector<FramePixel>& frame, sf::Vector2i place, sf::Vector2i offset) const {
        const std::uint32_t* map = m_map.data();
        const std::uint32_t* screen = m_screen.data();
        const std::uint32_t* above = m_above.data();
        const std::uint8_t* alphas = m_aboveAlpha.data();
        int score = 0;
        const FramePixel* end = frame.data() + frame.size();
        for (const FramePixel* pixel = frame.data(); pixel != end; ++pixel) {
            const FramePixel& p = *pixel;
            const int x = place.x + p.x, y = place.y + p.y;
            if (x < 0 || y < 0 || x >= kScreenWidth || y >= kScreenHeight) continue;
            const std::size_t at = static_cast<std::size_t>((offset.y + y) * m_mapWidth + offset.x + x);
            const int alpha = alphas[at];
            if (alpha == 255) continue;
            const std::uint32_t shown = Under(above[at], alpha, p.color);
            const std::uint32_t ground = map[at];
            if (Near(ground, shown)) continue;
            const std::uint32_t seen = screen[y * kScreenWidth + x];
            if (Near(seen, shown)) ++score;
            else if (Near(seen, ground)) --score;
        }
        return score;
    }

    RPG_PILOT_FAST static void PackAll(const sf::Uint8* pixels, std::uint32_t* out, std::size_t count) {
        for (std::size_t i = 0; i < count; ++i)
            out[i] = (static_cast<std::uint32_t>(pixels[4 * i]) << 16) | (static_cast<std::uint32_t>(pixels[4 * i + 1]) << 8) |
                     pixels[4 * i + 2];
    }

    PlayedGame* m_game;
    std::unique_ptr<DirectDisplay> m_direct;
    SceneManagerMoveable* m_replica;
    int m_mapWidth = 0;
    int m_mapHeight = 0;
    sf::Vector2i m_minimap;
    int m_mapBottom = kScreenHeight;
    sf::Image m_mapPicture;
    std::vector<std::uint32_t> m_map;
    std::vector<std::uint32_t> m_above;
    std::vector<std::uint8_t> m_aboveAlpha;
    std::vector<std::uint32_t> m_screen;
    std::vector<int> m_sums;
    std::vector<Sample> m_samples;
    std::vector<Sample> m_quick;
    std::array<std::vector<FramePixel>, 12> m_frames;
    sf::Vector2f m_prior;
    std::optional<Enums::Direction> m_facing;
    bool m_sawHero = false;
    std::deque<std::string> m_trace;
    // Pixels per millisecond of hold: 256 px/s until measured.
    float m_pace = 0.256f;
    // The frames counted at the last locates of a walk, with their times.
    std::deque<std::pair<std::chrono::steady_clock::time_point, long long>> m_clock;
    int m_stillSteps = 0;
    // Whether the place before the last step was seen, and whether that
    // step's guess ran into a wall.
    bool m_sawBefore = false;
    bool m_blocked = false;
    int m_locates = 0;
    double m_totalMs = 0.0;
    double m_maxMs = 0.0;
};

}  // namespace test
