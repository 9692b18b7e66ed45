// Drawable, text and animated nodes and the texture catalogue: word wrap
// results, the animated frame and facing row (and what the shader shows),
// textures read once and kept, and missing files failing with their path.
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif
#include <gtest/gtest.h>

#include <SFML/Graphics.hpp>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "presentation/AnimatedNode.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "tests/FakeKeySource.h"
#include "tests/TestSupport.h"

namespace fs = std::filesystem;

namespace {

// ---------------------------------------------------------------- word wrap

float Width(const std::string& text, unsigned size = 30) {
    // Measures `text` in the configuration's font at `size` (30 unless given). The wrap tests use
    // it to turn a sample string into a pixel limit, so a limit exactly fits that string rather
    // than a guessed number.
    sf::Text measure(sf::String(text), *Configuration::GetInstance()->GetFont(), size);
    return measure.getLocalBounds().width;
}

// One word-wrap case. `name` becomes the test's name and is what PrintTo prints. `text` is what
// the node is built with, and `expected` is what GetText must give after SetMaxLength.
struct WrapCase {
    const char* name;
    std::string text;
    // The wrap width is the measured width of this string (0: no wrapping).
    std::string fitsExactly;
    std::string expected;
};

// Lets gtest show a failing case by its name instead of dumping the struct's bytes.
void PrintTo(const WrapCase& c, std::ostream* out) { *out << c.name; }

class WordWrap : public ::testing::TestWithParam<WrapCase> {};

// Checks each case in two steps. The constructor must leave the text as given. Then SetMaxLength,
// with the sample's measured width truncated to int, must give the expected lines. An empty
// `fitsExactly` passes 0, which the cases treat as no wrapping.
TEST_P(WordWrap, GivesTheLinesOfTheRule) {
    const WrapCase& c = GetParam();
    TextNode node(c.text);
    EXPECT_EQ(node.GetText(), c.text) << "the constructor does not wrap";
    const int max = c.fitsExactly.empty() ? 0 : static_cast<int>(Width(c.fitsExactly));
    node.SetMaxLength(max);
    EXPECT_EQ(node.GetText(), c.expected);
}

// The last argument names each instance after its case, as Cases/WordWrap.FirstWordTooWide.
INSTANTIATE_TEST_SUITE_P(
    Cases, WordWrap,
    ::testing::Values(
        WrapCase{"NoLimit", "a long line that would never fit in a few pixels", "", "a long line that would never fit in a few pixels"},
        // A text that fits gets no trailing space.
        WrapCase{"Fits", "alpha beta", "alpha beta gamma", "alpha beta"},
        WrapCase{"ThirdWordBreaks", "alpha beta gamma", "alpha beta ", "alpha beta \ngamma "},
        // A first word wider than the limit starts with a break and pushes
        // every later word onto a line of its own.
        WrapCase{"FirstWordTooWide", "Unbreakable ab cd", "ab", "\nUnbreakable \nab \ncd "},
        // Breaks already in the text stay inside their words.
        WrapCase{"KeepsOwnBreaks", "one\ntwo three four", "one\ntwo three ", "one\ntwo three \nfour "}),
    [](const ::testing::TestParamInfo<WrapCase>& info) { return std::string(info.param.name); });

// A wrap is kept once done. Widening the limit to 1000 leaves the break after "beta". SetText
// replaces the text and, since it fits at 1000, gives it with no trailing space. Setting the
// narrow limit again and then a smaller font still shows the break, because the re-run wraps text
// that already holds it.
TEST(WordWrapAgain, AWiderLimitKeepsEarlierBreaksAndSetTextStartsFresh) {
    TextNode node("alpha beta gamma");
    node.SetMaxLength(static_cast<int>(Width("alpha beta ")));
    ASSERT_EQ(node.GetText(), "alpha beta \ngamma ");
    node.SetMaxLength(1000);
    EXPECT_EQ(node.GetText(), "alpha beta \ngamma ");
    node.SetText("alpha beta gamma");
    EXPECT_EQ(node.GetText(), "alpha beta gamma");
    // A smaller font re-runs the wrap on the current text.
    node.SetMaxLength(static_cast<int>(Width("alpha beta ")));
    node.SetFontSize(15);
    EXPECT_EQ(node.GetText(), "alpha beta \ngamma ");
}

// The one-line and three-line nodes share a font, so three lines must be more than twice as tall
// as one.
TEST(WordWrapAgain, BoundingBoxIsTheTextBoundsAndCoversEveryLine) {
    TextNode one("line");
    TextNode three("line\nline\nline");
    EXPECT_GT(one.getBoundingBox().width, 0.f);
    EXPECT_GT(three.getBoundingBox().height, 2.f * one.getBoundingBox().height);
}

// ------------------------------------------------------------ animated node

sf::Sprite FrameSprite(int frameWidth, int frameHeight) {
    // A sprite with no texture, only a frame-sized rectangle at the origin. The frame and row
    // tests read rectangles and ids, never pixels, so no picture is needed.
    sf::Sprite sprite;
    sprite.setTextureRect(sf::IntRect(0, 0, frameWidth, frameHeight));
    return sprite;
}

// The ticks add up to elapsed times of 0.2, 0.3, 0.6 and 0.8 s. The expected frames follow
// floor(elapsed × 4) taken modulo 3, so 0.8 s gives 3.2, step 3, which wraps to frame 0.
TEST(AnimatedNodeFrames, FourFramesPerSecondOverThreeFrames) {
    sf::Sprite sprite = FrameSprite(32, 36);
    AnimatedNode node(&sprite, 3);
    struct Step {
        float tick;
        int frame;
    };
    // Elapsed 0.2, 0.3, 0.6, 0.8 seconds show frames 0, 1, 2 and 0.
    const std::vector<Step> steps = {{0.2f, 0}, {0.1f, 1}, {0.3f, 2}, {0.2f, 0}};
    for (const Step& step : steps) {
        node.Tick(step.tick);
        EXPECT_EQ(node.GetFrameId(), step.frame) << "at " << node.GetElapsedTime() << " s";
    }
    node.SetAnimationSpeed(2.f);
    EXPECT_EQ(node.GetFrameId(), 1);  // 0.8 s at 2 fps: step 1
    // A new sprite keeps the clock running.
    node.SetSprite(&sprite, 2);
    // SetSprite with two frames leaves the elapsed time at 0.8 s. At 2 fps that is step 1, and 1
    // modulo 2 is still frame 1.
    EXPECT_FLOAT_EQ(node.GetElapsedTime(), 0.8f);
    EXPECT_EQ(node.GetFrameId(), 1);
}

TEST(AnimatedNodeFrames, ZeroFramesCountAsOne) {
    sf::Sprite sprite = FrameSprite(4, 4);
    // A frame count of 0 is stored as 1, so even after ten seconds only frame 0 can show.
    AnimatedNode node(&sprite, 0);
    node.Tick(10.f);
    EXPECT_EQ(node.GetNumberFrames(), 1);
    EXPECT_EQ(node.GetFrameId(), 0);
}

// After a 2-second tick the transforms of the node and its child still map the origin to the
// origin. Tick changes only the clock, not where anything is placed.
TEST(AnimatedNodeFrames, TickOnlyAdvancesTheClock) {
    sf::Sprite sprite = FrameSprite(4, 4);
    AnimatedNode node(&sprite, 3);
    node.setPosition(100.f, 0.f, 1.f);
    auto* child = new Node();
    child->setPosition(50.f, 0.f, 1.f);
    node.addChild(child);
    node.Tick(2.f);
    EXPECT_EQ(node.getTransform().transformPoint(0.f, 0.f), sf::Vector2f(0.f, 0.f));
    EXPECT_EQ(child->getTransform().transformPoint(0.f, 0.f), sf::Vector2f(0.f, 0.f));
}

TEST(AnimatedNodeRows, DirectionChoosesTheRow) {
    struct Row {
        int direction;
        int top;
    };
    // Each direction's row top is a multiple of the 36-pixel frame height: Up 0, Right 36, Down
    // 72, Left 108. The out-of-range values 7 and -1 fall back to the top row. Every rectangle
    // keeps left 0 and the 32 × 36 frame size.
    const std::vector<Row> rows = {{Enums::Up, 0}, {Enums::Right, 36}, {Enums::Down, 72}, {Enums::Left, 108},
                                   {7, 0},         {-1, 0}};
    sf::Sprite sprite = FrameSprite(32, 36);
    AnimatedNode node(&sprite, 3);
    for (const Row& row : rows) {
        node.SetDirection(static_cast<Enums::Direction>(row.direction));
        const sf::IntRect rect = node.GetSprite().getTextureRect();
        EXPECT_EQ(rect.top, row.top) << "direction " << row.direction;
        EXPECT_EQ(rect.left, 0);
        EXPECT_EQ(rect.width, 32);
        EXPECT_EQ(rect.height, 36);
    }
    // The node changed only its own sprite, so the rectangle the test passed in still starts at
    // top 0.
    EXPECT_EQ(sprite.getTextureRect().top, 0) << "the caller's sprite is a copy";
}

// A 3 x 2 sheet of 4-pixel frames: row 0 red, green, blue; row 1 white, grey,
// black. Drawn through the node, the pixel shows which frame the shader (or,
// without one, the texture rectangle) picked.
TEST(AnimatedNodeDrawing, ShowsTheCurrentFrameWithTheShaderElseTheFirstOfTheRow) {
    // The test is skipped only when shaders work but the shader file is not found. Without shader
    // support it still runs and checks the texture-rectangle path.
    const bool shaderFile = fs::exists("shader/spriteSheetAnimation.frag");
    if (sf::Shader::isAvailable() && !shaderFile) GTEST_SKIP() << "the sprite-sheet shader file is not there yet";
    const sf::Color colours[2][3] = {{sf::Color::Red, sf::Color::Green, sf::Color::Blue},
                                     {sf::Color::White, sf::Color(128, 128, 128), sf::Color::Black}};
    sf::Image sheet;
    // Each pixel's colour comes from row y / 4 and column x / 4. Every 4 × 4 frame is therefore
    // solid, and its centre pixel names the frame.
    sheet.create(12, 8);
    for (unsigned y = 0; y < 8; ++y)
        for (unsigned x = 0; x < 12; ++x) sheet.setPixel(x, y, colours[y / 4][x / 4]);
    sf::Texture texture;
    ASSERT_TRUE(texture.loadFromImage(sheet));
    sf::Sprite sprite(texture, sf::IntRect(0, 0, 4, 4));
    AnimatedNode node(&sprite, 3);

    sf::RenderTexture target;
    ASSERT_TRUE(target.create(4, 4));
    // Clears the 4 × 4 target to magenta, draws the node and samples the centre pixel (2, 2).
    // Magenta there would mean nothing was drawn.
    auto shown = [&]() {
        target.clear(sf::Color::Magenta);
        node.draw(target, sf::Transform::Identity);
        target.display();
        return target.getTexture().copyToImage().getPixel(2, 2);
    };
    EXPECT_EQ(node.HasShader(), sf::Shader::isAvailable());
    const bool animated = node.HasShader();
    EXPECT_EQ(shown(), sf::Color::Red);
    // 0.25 s at 4 frames a second is exactly one step. Only the shader shows it; without a shader
    // the rectangle stays on the first frame, red.
    node.Tick(0.25f);  // frame 1
    EXPECT_EQ(shown(), animated ? sf::Color::Green : sf::Color::Red);
    node.Tick(0.25f);  // frame 2
    EXPECT_EQ(shown(), animated ? sf::Color::Blue : sf::Color::Red);
    // Right selects the second sheet row. The shader shows frame 2 of it, black, while the
    // rectangle path moves only to that row's first frame, white.
    node.SetDirection(Enums::Right);
    EXPECT_EQ(shown(), animated ? sf::Color::Black : sf::Color::White);
}

// ------------------------------------------------------------ drawable node

class CountedDrawable : public sf::Drawable {
public:
    // Counts destructions through the caller's int, so the test can see whether the node deleted
    // what it was given.
    explicit CountedDrawable(int* deaths) : m_deaths(deaths) {}
    ~CountedDrawable() override { ++*m_deaths; }
    void draw(sf::RenderTarget&, sf::RenderStates) const override {}

private:
    int* m_deaths;
};

TEST(DrawableNodeOwnership, DeletingTheNodeDeletesItsDrawableAndAnAnimatedNodeLeavesTheSprite) {
    int deaths = 0;
    auto* node = new DrawableNode(new CountedDrawable(&deaths));
    delete node;
    EXPECT_EQ(deaths, 1);

    sf::Sprite sprite = FrameSprite(8, 8);
    // Deleting an AnimatedNode must leave the sprite it was handed alone: its 8 × 8 rectangle is
    // unchanged.
    delete new AnimatedNode(&sprite, 2);
    EXPECT_EQ(sprite.getTextureRect(), sf::IntRect(0, 0, 8, 8));
}

TEST(DrawableNodeDrawing, DrawsItsShapeUnderTheCombinedTransform) {
#if defined(__SANITIZE_ADDRESS__)
    // Mesa keeps two small blocks from this first draw of a shape into a tiny
    // target, allocated where no stack can be traced to name the library.
    __lsan::ScopedDisabler driverBlocks;
#endif
    // The root moves 3 right and the child node 4 down, so the 2 × 2 shape covers pixels (3..4,
    // 4..5). The pixels (2, 4) and (3, 3), just to the left of and above it, must stay black.
    auto* shape = new sf::RectangleShape(sf::Vector2f(2.f, 2.f));
    shape->setFillColor(sf::Color::Yellow);
    Node root;
    root.moveNode(3.f, 0.f);
    auto* node = new DrawableNode(shape);
    node->moveNode(0.f, 4.f);
    root.addChild(node);
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(8, 8));
    target.clear(sf::Color::Black);
    root.draw(target, sf::Transform::Identity);
    target.display();
    const sf::Image image = target.getTexture().copyToImage();
    EXPECT_EQ(image.getPixel(3, 4), sf::Color::Yellow);
    EXPECT_EQ(image.getPixel(4, 5), sf::Color::Yellow);
    EXPECT_EQ(image.getPixel(2, 4), sf::Color::Black);
    EXPECT_EQ(image.getPixel(3, 3), sf::Color::Black);
}

// ---------------------------------------------------------- menu drawing

// A menu at (10, 10), 200 wide, rows as tall as the 24-pixel text needs: row 0 "Aa" (selected),
// row 1 the unavailable "Bb" with the value "88".
class MenuDrawing : public ::testing::Test {
protected:
    void SetUp() override {
        // The 230 × 80 target leaves room right of the menu's 200-pixel width for the outline and
        // below two rows for empty magenta.
        ASSERT_TRUE(m_target.create(230, 80));
        m_menu.moveNode(10.f, 10.f);
        // The 8 here is the right padding the value's right edge is checked against below.
        m_menu.SetPadding(8, 0);
        m_menu.AddOption("Aa", nullptr);
        m_menu.AddDisabledOption("Bb");
        m_menu.AddValueToOption(1, "88");
    }
    sf::Image Draw() {
        m_target.clear(sf::Color::Magenta);
        m_menu.draw(m_target, sf::Transform::Identity);
        m_target.display();
        return m_target.getTexture().copyToImage();
    }
    // Whether any pixel in `area` is exactly `colour`. One match is enough.
    static bool Has(const sf::Image& image, sf::IntRect area, sf::Color colour) {
        for (int y = area.top; y < area.top + area.height; ++y)
            for (int x = area.left; x < area.left + area.width; ++x)
                if (image.getPixel(x, y) == colour) return true;
        return false;
    }
    sf::RenderTexture m_target;
    MenuNode m_menu{200};
};

TEST_F(MenuDrawing, RowsHighlightColoursAndRightAlignedValue) {
    const sf::Image image = Draw();
    const int line = m_menu.GetLineHeight();
    // A 24-pixel font needs at least 6 more pixels per row for descenders. The later pixel
    // positions rely on rows being that tall.
    ASSERT_GE(line, 24 + 6) << "room below the baseline for descenders";
    EXPECT_EQ(image.getPixel(10 + 190, 10 + 2), sf::Color::Blue) << "highlight bar over the whole row";
    EXPECT_EQ(image.getPixel(10 + 120, 10 + line + 2), sf::Color::Black) << "background";
    // x = 210 is the first column past the 200-pixel width, where the outline is drawn.
    EXPECT_EQ(image.getPixel(10 + 200, 10 + 30), sf::Color::White) << "outline just outside";
    // Two rows end at 10 + 2 × line, so a few pixels lower only the magenta clear colour may show.
    EXPECT_EQ(image.getPixel(10 + 100, 10 + 2 * line + 4), sf::Color::Magenta) << "two rows only";
    const sf::IntRect row0(10, 10, 200, line), row1(10, 10 + line, 200, line);
    EXPECT_TRUE(Has(image, row0, sf::Color::White)) << "available text";
    EXPECT_TRUE(Has(image, row1, sf::Color(120, 120, 120))) << "unavailable text";
    EXPECT_FALSE(Has(image, row1, sf::Color::White));
    // The value ends at the right padding (within the glyph's side bearing).
    int right = -1;
    // Keeps the last non-black column across row 1's height, which is the right edge of the value
    // "88". The expected edge is 10 + 200 - 8 = 202, give or take 3 for the glyph's side bearing.
    for (int x = 10; x < 210; ++x)
        for (int y = row1.top; y < row1.top + row1.height; ++y)
            if (image.getPixel(x, y) != sf::Color::Black) right = x;
    EXPECT_NEAR(right, 10 + 200 - 8, 3);
}

TEST_F(MenuDrawing, SortModeDrawsTheInsertionBarAndASubmenuHidesItsParent) {
    FakeKeySource keys;
    // The menu reads keys through the controller, so a fake source makes one Action press reach
    // it. The source is cleared right after so no later use of the controller reads this fake.
    GameController::getInstance()->SetKeySource(&keys);
    m_menu.EnableSorting(nullptr);
    keys.Press(Configuration::GetInstance()->GetDefaultKey(Configuration::Action));
    m_menu.CheckKeyboardInput();
    GameController::getInstance()->SetKeySource(nullptr);
    ASSERT_TRUE(m_menu.IsSortMode());
    sf::Image image = Draw();
    // In sort mode an orange insertion bar runs along the top of row 0, where the blue highlight
    // bar would otherwise be.
    EXPECT_EQ(image.getPixel(10 + 100, 10 + 1), sf::Color(255, 141, 20));
    EXPECT_EQ(image.getPixel(10 + 190, 10 + 12), sf::Color::Black) << "no bar while sorting";

    auto* submenu = new MenuNode(50);
    submenu->moveNode(100.f, 0.f);
    m_menu.addChild(submenu);
    image = Draw();
    // Once a submenu is a child, the parent's own rows are not drawn: the magenta clear shows
    // where row 1 was.
    EXPECT_EQ(image.getPixel(10 + 20, 10 + 30), sf::Color::Magenta) << "the parent is not drawn";
    m_menu.SetVisibleWithSubmenu(true);
    image = Draw();
    EXPECT_EQ(image.getPixel(10 + 60, 10 + 30), sf::Color::Black);
    // A closed submenu waiting for deletion no longer hides its parent.
    m_menu.SetVisibleWithSubmenu(false);
    submenu->setVisibility(false);
    image = Draw();
    EXPECT_EQ(image.getPixel(10 + 60, 10 + 30), sf::Color::Black);
}

// -------------------------------------------------------- texture catalogue

// Runs in its own folder with its own "texture/" pictures, so the catalogue
// does not depend on the generated art.
class TextureCatalogue : public ::testing::Test {
protected:
    // Moves the current directory into a fresh temporary folder, since the catalogue's paths are
    // relative ("texture/..."). TearDown moves back first, so removing the folder never removes
    // the directory the process stands in.
    void SetUp() override {
        char pattern[] = "/tmp/rpg-textures-XXXXXX";
        m_dir = mkdtemp(pattern);
        fs::create_directories(m_dir / "texture");
        m_previous = fs::current_path();
        fs::current_path(m_dir);
    }
    void TearDown() override {
        std::error_code ec;
        fs::current_path(m_previous, ec);
        fs::remove_all(m_dir, ec);
    }
    // The pictures are solid and of the given size. The catalogue tests compare only sizes, never
    // content. A failed save's ASSERT ends only this helper; the calling test goes on.
    static void WritePicture(const std::string& name, unsigned width, unsigned height) {
        sf::Image image;
        image.create(width, height, sf::Color(10, 20, 30));
        ASSERT_TRUE(image.saveToFile("texture/" + name));
    }
    fs::path m_dir;
    fs::path m_previous;
};

struct CatalogueEntry {
    TextureList::TextureFiles number;
    const char* file;
    int frames;
};

// Listed in the order of TextureList's numbers. The hero, enemy and boss sheets have 3 animation
// frames, the hero's minimap picture 2, and every other picture 1.
const std::vector<CatalogueEntry> kCatalogue = {
    {TextureList::TileMap, "TileMap.png", 1},
    {TextureList::TileMapTest, "TileMap-Test.png", 1},
    {TextureList::Hero, "hero.png", 3},
    {TextureList::Enemy, "enemy.png", 3},
    {TextureList::Boss, "boss.png", 3},
    {TextureList::Bat, "bat.png", 1},
    {TextureList::DeadWizard, "deadWizard.png", 1},
    {TextureList::StoneGolem, "stone-golem.png", 1},
    {TextureList::WindEye, "wind-eye.png", 1},
    {TextureList::WaterSlime, "water-slime.png", 1},
    {TextureList::IceGolem, "ice-golem.png", 1},
    {TextureList::IceSpirit, "ice-spirit.png", 1},
    {TextureList::Mage, "mage.png", 1},
    {TextureList::Barbarian, "barbarian.png", 1},
    {TextureList::Paladin, "paladin.png", 1},
    {TextureList::Thief, "thief.png", 1},
    {TextureList::Cleric, "cleric.png", 1},
    {TextureList::Wizard, "wizard.png", 1},
    {TextureList::Vampire, "vampire.png", 1},
    {TextureList::Rogue, "rogue.png", 1},
    {TextureList::Lock, "lock.png", 1},
    {TextureList::Target, "target.png", 1},
    {TextureList::TimeArrow, "time_arrow.png", 1},
    {TextureList::Fireball, "fireball.png", 1},
    {TextureList::Water, "water.png", 1},
    {TextureList::Stone, "stone.png", 1},
    {TextureList::Wind, "wind.png", 1},
    {TextureList::Sword, "sword.png", 1},
    {TextureList::BattleBackground, "battle-background.png", 1},
    {TextureList::GameOver, "game-over.png", 1},
    {TextureList::Menu, "menu.png", 1},
    {TextureList::MenuSelected, "menu-selected.png", 1},
    {TextureList::EquipmentMenu, "equipment-menu.png", 1},
    {TextureList::EquipmentSelected, "equipment-selected.png", 1},
    {TextureList::StatusMenu, "status-menu.png", 1},
    {TextureList::DescriptionBox, "description-box.png", 1},
    {TextureList::HeroMinimap, "hero-minimap.png", 2},
};

TEST_F(TextureCatalogue, EveryNumberLoadsItsFileWithItsFrameCount) {
    ASSERT_EQ(kCatalogue.size(), 37u);
    for (std::size_t i = 0; i < kCatalogue.size(); ++i) {
        // The entry's place in the list must equal its number, so a new or moved number breaks
        // this before it breaks saved games.
        ASSERT_EQ(static_cast<std::size_t>(kCatalogue[i].number), i) << "the numbers are stored in save games";
        WritePicture(kCatalogue[i].file, 4, 2);
    }
    for (const CatalogueEntry& entry : kCatalogue) {
        Texture* texture = TextureList::getTexture(entry.number);
        ASSERT_NE(texture, nullptr) << entry.file;
        EXPECT_EQ(texture->GetNumberAnimationSteps(), entry.frames) << entry.file;
        EXPECT_EQ(texture->getSize(), sf::Vector2u(4, 2)) << entry.file;
    }
}

TEST_F(TextureCatalogue, ATextureIsReadOnceAndKept) {
    WritePicture("bat.png", 8, 8);
    Texture* first = TextureList::getTexture(TextureList::Bat);
    // A changed or vanished file is not read again: the same texture stays.
    WritePicture("bat.png", 16, 16);
    EXPECT_EQ(TextureList::getTexture(TextureList::Bat), first);
    fs::remove("texture/bat.png");
    Texture* again = TextureList::getTexture(TextureList::Bat);
    EXPECT_EQ(again, first);
    EXPECT_EQ(again->getSize(), sf::Vector2u(8, 8));
}

// A failed load is not kept: once the file exists, the same number loads at its new 4 × 4 size.
TEST_F(TextureCatalogue, AMissingFileFailsWithItsPathAndCanBeTriedAgain) {
    try {
        TextureList::getTexture(TextureList::Bat);
        FAIL() << "no exception";
    } catch (const InvalidArgumentException& error) {
        EXPECT_STREQ(error.what(), "Could not load Texture: texture/bat.png");
    }
    WritePicture("bat.png", 4, 4);
    Texture* texture = TextureList::getTexture(TextureList::Bat);
    ASSERT_NE(texture, nullptr);
    EXPECT_EQ(texture->getSize(), sf::Vector2u(4, 4));
}

// A damaged picture, a FIFO (the library would wait on it for good) and a
// folder fail as a missing file does, at once.
TEST_F(TextureCatalogue, ADamagedFileOrNoRegularFileFailsLikeAMissingOne) {
    // Three ways to put something unreadable at the boss picture's path: a PNG signature followed
    // by junk, a FIFO and a directory.
    const struct {
        const char* name;
        std::function<void()> put;
    } cases[] = {
        {"damaged", [] { test::WriteFile("texture/boss.png", std::string("\x89PNG\r\n\x1a\n garbage")); }},
        {"FIFO", [] { test::MakeFifo("texture/boss.png"); }},
        {"folder", [] { fs::remove("texture/boss.png"), fs::create_directories("texture/boss.png/inside"); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        // Set for each case, since a read from the FIFO could otherwise block for good.
        test::Deadline deadline(20);
        try {
            TextureList::getTexture(TextureList::Boss);
            ADD_FAILURE() << "no exception";
        } catch (const InvalidArgumentException& error) {
            EXPECT_STREQ(error.what(), "Could not load Texture: texture/boss.png");
        }
        // Clears whatever the case left, file, FIFO or folder, so the next case starts with
        // nothing at that path.
        fs::remove_all("texture/boss.png");
    }
}

TEST_F(TextureCatalogue, ANumberOutsideTheCatalogueHasTheBareFolderAsPath) {
    // 37 is one past the last number, and -1 and 1000 lie far outside. Each fails with the bare
    // folder as its path, and GetNumberFrames answers 1 for it.
    for (int number : {37, -1, 1000}) {
        try {
            TextureList::getTexture(static_cast<TextureList::TextureFiles>(number));
            FAIL() << "no exception for " << number;
        } catch (const InvalidArgumentException& error) {
            EXPECT_STREQ(error.what(), "Could not load Texture: texture/");
        }
        EXPECT_EQ(TextureList::GetNumberFrames(static_cast<TextureList::TextureFiles>(number)), 1);
    }
}

}  // namespace
