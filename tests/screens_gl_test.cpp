// The first screens under the test run's X server: the message box (layout,
// minimum time, closing keys, an attached menu), the game-over picture and
// the game controller's default game-over scene, and the main menu (its
// options, the continue refresh, starting a run, quitting, what it draws),
// with screenshots written to build/screenshots, and the real program quit
// from its main menu by key presses.
#include <gtest/gtest.h>
#include <unistd.h>

#include <SFML/Graphics.hpp>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "core/Configuration.h"
#include "game/GameController.h"
#include "core/Localization.h"
#include "presentation/DrawableNode.h"
#include "presentation/MenuNode.h"
#include "presentation/TextNode.h"
#include "presentation/TextureList.h"
#include "scenes/SceneManagerGameOver.h"
#include "scenes/SceneManagerMainMenu.h"
#include "scenes/SceneManagerMessage.h"
#include "tests/ControllerReset.h"
#include "tests/GameProcess.h"
#include "tests/FakeKeySource.h"
#include "tests/played/MenuDrive.h"
#include "tests/TestSupport.h"

namespace {

namespace fs = std::filesystem;
using K = Configuration::Keys;

// A scene that does nothing, to stand below the screens under test.
class StillScene : public SceneManager {
public:
    explicit StillScene(SceneManagerType type = Other) : m_type(type) {}
    void Tick() override {}
    bool IsFinished() override { return m_finished; }
    SceneManagerType GetType() override { return m_type; }
    SceneManagerType m_type;
    bool m_finished = false;
};

class ScreenTest : public ::testing::Test {
protected:
    void SetUp() override {
        EnsurePictures();
        m_controller = GameController::getInstance();
        m_controller->SetKeySource(&m_keys);
        m_controller->SetFixedTickTime(1.f / 60.f);
        m_controller->SetRenderTarget(nullptr);
        fs::remove(Configuration::GetInstance()->GetSaveFilePath());
    }
    void TearDown() override {
        test::CloseAllScenes(m_controller);
        m_controller->SetRenderTarget(nullptr);
        m_controller->SetKeySource(nullptr);
    }

    // Until the generated pictures are in the run-time folder, the screens
    // get plain stand-ins of the sizes they are laid out for.
    void EnsurePictures() {
        struct Picture {
            const char* name;
            unsigned width, height;
            sf::Color colour;
        };
        const Picture pictures[] = {{"menu.png", 320, 336, sf::Color(200, 180, 140)},
                                    {"menu-selected.png", 304, 79, sf::Color(250, 240, 200, 160)},
                                    {"game-over.png", 640, 480, sf::Color(90, 10, 10)}};
        bool missing = false;
        for (const Picture& picture : pictures) missing = missing || !fs::exists(fs::path("texture") / picture.name);
        if (!missing) return;
        m_standIns = true;
        const fs::path shared = fs::read_symlink("texture", m_error);
        fs::remove("texture");
        fs::create_directories("texture");
        if (!m_error && fs::exists(shared)) fs::copy(shared, "texture", fs::copy_options::recursive);
        for (const Picture& picture : pictures) {
            if (fs::exists(fs::path("texture") / picture.name)) continue;
            sf::Image image;
            image.create(picture.width, picture.height, picture.colour);
            ASSERT_TRUE(image.saveToFile(std::string("texture/") + picture.name));
        }
    }

    // One frame in which the actions are pressed, then (when any were) a
    // frame with every key up, so that the next press counts again.
    void Frame(std::vector<K> actions = {}) {
        for (K action : actions) m_keys.Press(Configuration::GetInstance()->GetDefaultKey(action));
        m_controller->Tick();
        if (actions.empty()) return;
        m_keys.ReleaseAll();
        m_controller->Tick();
    }
    void Hold(K action) { m_keys.Press(Configuration::GetInstance()->GetDefaultKey(action)); }

    static void Save(const sf::Image& image, const std::string& name) {
        image.saveToFile((test::ScreenshotFolder() / name).string());
    }
    // Sum of the colour differences of two pictures inside a rectangle.
    static long Difference(const sf::Image& a, const sf::Image& b, sf::IntRect area) {
        long sum = 0;
        for (int y = area.top; y < area.top + area.height; ++y)
            for (int x = area.left; x < area.left + area.width; ++x) {
                const sf::Color p = a.getPixel(x, y), q = b.getPixel(x, y);
                sum += std::abs(p.r - q.r) + std::abs(p.g - q.g) + std::abs(p.b - q.b);
            }
        return sum;
    }

    test::ScratchDir m_scratch;
    std::error_code m_error;
    bool m_standIns = false;
    GameController* m_controller = nullptr;
    FakeKeySource m_keys;
};

sf::Vector2f Origin(const Node* node) { return node->getGlobalTransform().transformPoint(0.f, 0.f); }

// ------------------------------------------------------------- message box

TEST_F(ScreenTest, MessageBoxIsCentredAroundItsText) {
    for (const std::string text : {"Saved.", "line one\nline two\nline three"}) {
        SceneManagerMessage message(text, 0.f);
        const sf::FloatRect bounds = message.GetTextNode()->getBoundingBox();
        const int x = static_cast<int>(640.f - bounds.width) / 2;
        const int y = static_cast<int>(480.f - bounds.height) / 2;
        // At least 4 wider and 10 taller than the text, grown by where the
        // glyphs start so they keep clear of the outline.
        const sf::Vector2f size = message.GetBoxShape()->getSize();
        EXPECT_EQ(size.x, std::max(bounds.width + 4.f, bounds.width + 4.f + 2.f * std::max(0.f, bounds.left))) << text;
        EXPECT_EQ(size.y, std::max(bounds.height + 10.f, bounds.top + bounds.height + std::max(4.f, bounds.top)))
            << text;
        EXPECT_EQ(Origin(message.GetBoxNode()), sf::Vector2f(static_cast<float>(x - 2), static_cast<float>(y)))
            << text;
        EXPECT_EQ(Origin(message.GetTextNode()), sf::Vector2f(static_cast<float>(x), static_cast<float>(y)))
            << text;
        EXPECT_EQ(message.GetBoxShape()->getFillColor(), sf::Color::Black);
        EXPECT_EQ(message.GetBoxShape()->getOutlineColor(), sf::Color::White);
        EXPECT_EQ(message.GetTextNode()->GetText(), text) << "a text that fits is shown unchanged";
    }
    SceneManagerMessage one("line one", 0.f);
    SceneManagerMessage three("line one\nline two\nline three", 0.f);
    EXPECT_GT(three.GetBoxShape()->getSize().y, 2.5f * (one.GetBoxShape()->getSize().y - 10.f) + 10.f);
}

TEST_F(ScreenTest, MessageBoxWrapsALongTextTo620Pixels) {
    std::string text;
    for (int i = 0; i < 40; ++i) text += "word" + std::to_string(i) + " ";
    SceneManagerMessage message(text, 0.f);
    EXPECT_NE(message.GetTextNode()->GetText().find('\n'), std::string::npos);
    EXPECT_LE(message.GetTextNode()->getBoundingBox().width, 620.f);
    EXPECT_GE(message.GetBoxNode()->getTransform().transformPoint(0.f, 0.f).x, 0.f);
}

struct CloseCase {
    const char* name;
    K key;
    bool withFunction;
};

void PrintTo(const CloseCase& c, std::ostream* out) { *out << c.name; }

class MessageClosing : public ScreenTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(MessageClosing, IgnoresKeysForItsMinimumTimeThenClosesOnce) {
    const CloseCase& c = GetParam();
    m_controller->LoadSceneManager(new StillScene());
    auto* message = new SceneManagerMessage("Level up!", 0.5f);
    int accepted = 0;
    if (c.withFunction) message->OnAccept([&accepted] { ++accepted; });
    m_controller->LoadSceneManager(message);
    // Held from the start: no single-press test takes it during the wait, so
    // the first frame after the minimum time sees it.
    Hold(c.key);
    for (int frame = 0; frame < 29; ++frame) m_controller->Tick();
    ASSERT_EQ(m_controller->GetSceneCount(), 2u) << "closed before 0.5 seconds";
    for (int frame = 0; frame < 2 && m_controller->GetSceneCount() == 2u; ++frame) m_controller->Tick();
    EXPECT_EQ(m_controller->GetSceneCount(), 1u);
    EXPECT_EQ(accepted, c.withFunction ? 1 : 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, MessageClosing,
                         ::testing::Values(CloseCase{"Accept", Configuration::Accept, true},
                                           CloseCase{"CancelRunsTheAcceptFunctionToo", Configuration::Cancel, true},
                                           CloseCase{"WithoutFunction", Configuration::Accept, false}),
                         [](const ::testing::TestParamInfo<CloseCase>& info) { return std::string(info.param.name); });

TEST_F(ScreenTest, MessageBoxIgnoresOtherKeysAndIsTransparent) {
    m_controller->LoadSceneManager(new StillScene());
    auto* message = new SceneManagerMessage("Hello", 0.f);
    m_controller->LoadSceneManager(message);
    EXPECT_TRUE(message->IsTransparent());
    EXPECT_EQ(message->GetType(), SceneManager::Other);
    Frame({Configuration::MoveDown, Configuration::Action, Configuration::MoveLeft});
    EXPECT_EQ(m_controller->GetSceneCount(), 2u);
    Frame({Configuration::Accept});
    EXPECT_EQ(m_controller->GetSceneCount(), 1u);
}

TEST_F(ScreenTest, AnAttachedMenuTakesTheKeysAndClosesTheBoxWithoutTheAcceptFunction) {
    m_controller->LoadSceneManager(new StillScene());
    auto* message = new SceneManagerMessage("Buy something?", 5.f);
    int accepted = 0;
    int bought = 0;
    message->OnAccept([&accepted] { ++accepted; });
    auto* menu = new MenuNode(200);
    menu->AddOption("Buy", [&bought] { ++bought; });
    menu->CancelAvailable(true);
    message->AddMenuNode(menu);
    m_controller->LoadSceneManager(message);

    EXPECT_EQ(Origin(menu).y, Origin(message->GetTextNode()).y + message->GetTextNode()->getBoundingBox().height);
    Frame({Configuration::Accept});  // no minimum time with a menu
    EXPECT_EQ(bought, 1);
    EXPECT_EQ(m_controller->GetSceneCount(), 2u);
    Frame({Configuration::Cancel});
    EXPECT_EQ(m_controller->GetSceneCount(), 1u);
    EXPECT_EQ(accepted, 0);
}

// --------------------------------------------------------------- game over

TEST_F(ScreenTest, GameOverClosesOnAcceptOnly) {
    m_controller->LoadSceneManager(new StillScene(SceneManager::MainMenu));
    auto* gameOver = new SceneManagerGameOver();
    m_controller->LoadSceneManager(gameOver);
    EXPECT_FALSE(gameOver->IsTransparent());
    EXPECT_EQ(gameOver->GetType(), SceneManager::Other);
    Frame({Configuration::Cancel});
    Frame({Configuration::MoveDown});
    EXPECT_EQ(m_controller->GetSceneCount(), 2u);
    Frame({Configuration::Accept});
    EXPECT_EQ(m_controller->GetSceneCount(), 1u);
}

TEST_F(ScreenTest, TheGameOverSequencePushesTheGameOverPictureOverTheMainMenu) {
    // Scenes take the render target when they are made.
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 480));
    m_controller->SetRenderTarget(&target);
    m_controller->LoadSceneManager(new StillScene(SceneManager::MainMenu));
    m_controller->LoadSceneManager(new StillScene(SceneManager::Village));
    auto* battle = new StillScene(SceneManager::Battle);
    m_controller->LoadSceneManager(battle);
    m_controller->GameOverCheck();  // an empty party counts as all dead
    battle->m_finished = true;
    m_controller->Tick();
    ASSERT_EQ(m_controller->GetSceneCount(), 2u);
    EXPECT_NE(dynamic_cast<SceneManagerGameOver*>(m_controller->GetActiveSceneManager()), nullptr);

    m_controller->Tick();
    target.display();
    const sf::Image shot = target.getTexture().copyToImage();
    Save(shot, "game-over.png");
    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile("texture/game-over.png"));
    for (const sf::Vector2u p : {sf::Vector2u(5, 5), sf::Vector2u(320, 240), sf::Vector2u(630, 470)})
        EXPECT_EQ(shot.getPixel(p.x, p.y), picture.getPixel(p.x, p.y)) << "drawn untranslated at " << p.x;
}

// --------------------------------------------------------------- main menu

std::vector<std::string> OptionNames(const MenuNode* menu) {
    std::vector<std::string> names;
    for (int i = 0; i < menu->GetNrOptions(); ++i) names.push_back(menu->GetOption(i)->GetName());
    return names;
}

TEST_F(ScreenTest, MainMenuOffersItsFourOptionsOnTheCentredPicture) {
    auto* scene = new SceneManagerMainMenu();
    m_controller->LoadSceneManager(scene);
    Localization* texts = Localization::GetInstance();
    EXPECT_EQ(OptionNames(scene->GetMenu()),
              (std::vector<std::string>{texts->GetLocalization("menu.continue"),
                                        texts->GetLocalization("menu.startDungeon"),
                                        texts->GetLocalization("menu.option"), texts->GetLocalization("menu.quit")}));
    EXPECT_EQ(scene->GetType(), SceneManager::MainMenu);
    EXPECT_FALSE(scene->IsFinished());
    EXPECT_FALSE(scene->IsTransparent());

    const sf::Vector2u size = TextureList::getTexture(TextureList::Menu)->getSize();
    EXPECT_EQ(Origin(scene->GetBackground()),
              sf::Vector2f(static_cast<float>((640 - static_cast<int>(size.x)) / 2),
                           static_cast<float>((480 - static_cast<int>(size.y)) / 2)));
    EXPECT_EQ(scene->GetMenu()->GetParent(), scene->GetBackground());
    EXPECT_EQ(scene->GetMenu()->GetWidth(), static_cast<int>(size.x) - 16);
    EXPECT_EQ(scene->GetMenu()->GetLineHeight(), 79);
    EXPECT_EQ(scene->GetMenu()->GetSelected(), 0);
}

TEST_F(ScreenTest, ContinueFollowsTheSaveFile) {
    auto* scene = new SceneManagerMainMenu();
    m_controller->LoadSceneManager(scene);
    MenuNode* menu = scene->GetMenu();
    EXPECT_FALSE(menu->GetOption(0)->IsAvailable()) << "no save file when it was built";

    // A save written before the main menu's first frame (a loaded stack brings
    // its own main menu): that first frame enables the option.
    test::WriteFile(Configuration::GetInstance()->GetSaveFilePath(), "not a real save");
    Frame();
    EXPECT_TRUE(menu->GetOption(0)->IsAvailable());
    // A load that cannot happen leaves the menu as it was, under a message
    // that says why; the file is moved aside, so the refresh after the
    // message disables the option.
    Frame({Configuration::Accept});
    EXPECT_EQ(m_controller->GetSceneCount(), 2u);
    EXPECT_NE(dynamic_cast<SceneManagerMessage*>(m_controller->GetActiveSceneManager()), nullptr);
    m_controller->CloseActiveSceneManger();
    Frame();
    EXPECT_EQ(m_controller->GetActiveSceneManager(), scene);
    EXPECT_FALSE(menu->GetOption(0)->IsAvailable());
    Frame({Configuration::Accept});  // on the disabled option: nothing happens
    EXPECT_EQ(m_controller->GetSceneCount(), 1u);
    EXPECT_EQ(menu->GetSelected(), 0);

    // A save that appears while the main menu shows is offered at its next
    // frame, with no journey started in between.
    test::WriteFile(Configuration::GetInstance()->GetSaveFilePath(), "not a real save");
    Frame();
    EXPECT_TRUE(menu->GetOption(0)->IsAvailable());
}

TEST_F(ScreenTest, StartingARunBeginsWithAnEmptyParty) {
    auto* scene = new SceneManagerMainMenu();
    m_controller->LoadSceneManager(scene);
    m_controller->getParty()->SetMoney(250);
    Frame({Configuration::MoveDown});
    Frame({Configuration::Accept});
    EXPECT_EQ(m_controller->getParty()->GetMoney(), 0);
    EXPECT_TRUE(m_controller->getParty()->GetAllPartyMembers()->empty());
}

TEST_F(ScreenTest, QuitClosesTheWindow) {
    sf::RenderWindow window(sf::VideoMode(640, 480), "main menu test");
    m_controller->SetRenderTarget(&window);
    auto* scene = new SceneManagerMainMenu();
    m_controller->LoadSceneManager(scene);
    // Options opens its screen over the menu; cancel closes it again.
    for (K key : {Configuration::MoveDown, Configuration::MoveDown, Configuration::Accept, Configuration::Cancel,
                  Configuration::MoveDown}) {
        Frame({key});
        ASSERT_TRUE(window.isOpen());
    }
    EXPECT_EQ(scene->GetMenu()->GetSelected(), 3);
    Frame({Configuration::Accept});
    EXPECT_FALSE(window.isOpen());
    m_controller->SetRenderTarget(nullptr);
}

TEST_F(ScreenTest, MainMenuIsDrawnWithTheHighlightOnTheSelectedRowAndAMessageBoxOverIt) {
    sf::RenderTexture target;
    ASSERT_TRUE(target.create(640, 480));
    m_controller->SetRenderTarget(&target);
    auto* scene = new SceneManagerMainMenu();
    m_controller->LoadSceneManager(scene);
    auto shoot = [&](std::vector<K> keys) {
        Frame(keys);
        target.display();
        return target.getTexture().copyToImage();
    };
    const sf::Image first = shoot({});
    const sf::Image second = shoot({Configuration::MoveDown});
    Save(first, "main-menu.png");
    Save(second, "main-menu-second-option.png");

    const sf::Vector2f origin = Origin(scene->GetBackground());
    const int width = scene->GetMenu()->GetWidth();
    auto row = [&](int r) {
        return sf::IntRect(static_cast<int>(origin.x), static_cast<int>(origin.y) + r * 79, width, 79);
    };
    // The picture shows around the menu; only the two rows the highlight left
    // and reached change.
    EXPECT_GT(Difference(first, second, row(0)), 0);
    EXPECT_GT(Difference(first, second, row(1)), 0);
    EXPECT_EQ(Difference(first, second, row(2)), 0);
    EXPECT_EQ(Difference(first, second, row(3)), 0);
    const sf::Color outside = first.getPixel(static_cast<unsigned>(origin.x) + 2, static_cast<unsigned>(origin.y) + 330);
    sf::Image picture;
    ASSERT_TRUE(picture.loadFromFile("texture/menu.png"));
    EXPECT_EQ(outside, picture.getPixel(2, 330)) << "the background picture";

    // A message box over the main menu: the menu stays visible around it.
    auto* message = new SceneManagerMessage(
        "Your game has been saved. Everything your heroes carried is safe until you return.", 0.f);
    m_controller->LoadSceneManager(message);
    const sf::Image boxed = shoot({});
    Save(boxed, "message-box.png");
    const sf::Vector2f box = Origin(message->GetBoxNode());
    const sf::Vector2f boxSize = message->GetBoxShape()->getSize();
    EXPECT_EQ(boxed.getPixel(static_cast<unsigned>(box.x) + 1, static_cast<unsigned>(box.y + boxSize.y) - 2),
              sf::Color::Black);
    EXPECT_EQ(boxed.getPixel(static_cast<unsigned>(box.x) - 1, static_cast<unsigned>(box.y) + 5), sf::Color::White)
        << "the outline";
    EXPECT_EQ(boxed.getPixel(5, 5), second.getPixel(5, 5)) << "the scene below is still drawn";
    EXPECT_GT(Difference(boxed, second, sf::IntRect(static_cast<int>(box.x), static_cast<int>(box.y),
                                                    static_cast<int>(boxSize.x), static_cast<int>(boxSize.y))),
              0);
    m_controller->SetRenderTarget(nullptr);
    if (m_standIns) std::cout << "screenshots taken with stand-in pictures" << std::endl;
}

// ------------------------------------------------------- the real program

// The program runs on an X server of its own, so the key presses sent to it
// cannot reach any other test's window. Each is held until the game's
// frames have seen it down and then up, so none is lost to a loaded
// machine, and the exit status is that of the program's own way out,
// with its leak check.
TEST(MainMenuProgram, AcceptOnQuitEndsTheProgramWithStatusZero) {
    if (!test::PlayedGame::MissingTools().empty()) GTEST_SKIP() << test::PlayedGame::MissingTools();
    if (!fs::exists(fs::path(RPG_RUNTIME_DIR) / "texture/menu.png")) GTEST_SKIP() << "pictures not generated yet";
    std::string title;
    const fs::path dir = test::PlayedGame::MakeFolder("/tmp/rpg-quit-XXXXXX", title);
    test::MenuDrive drive(dir);
    sf::Image first, last;
    ASSERT_TRUE(drive.Start(title, &first));
    for (int i = 0; i < 5; ++i) drive.Press("Down");
    EXPECT_TRUE(drive.SettledOtherThan(first, last)) << "Down moved nothing";
    drive.Press("Return");
    EXPECT_EQ(drive.Game().Process().WaitExit(test::MenuDrive::kWait), 0) << drive.Tail();
    EXPECT_FALSE(fs::exists(dir / "crash.log")) << test::ReadFile(dir / "crash.log");
}

}  // namespace
