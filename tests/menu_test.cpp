// The menu widget's key logic without a display: single presses injected
// through a fake key source, moving and scrolling, disabled options, select
// handlers, cancel and next, reordering, submenus taking the keys, callbacks
// that reset their own menu, and the item menus keeping items and options in
// step.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/Configuration.h"
#include "core/Exceptions.h"
#include "game/GameController.h"
#include "presentation/MenuNode.h"
#include "presentation/MenuNodeItems.h"
#include "tests/FakeKeySource.h"

// Tests the menu widget headlessly by wiring the game controller singleton to a fake key source in
// SetUp and unwiring it in TearDown. Each simulated frame presses keys, lets the menu check them,
// releases them and ticks the controller. Option, select, cancel, next, sort and item callbacks
// append strings to a shared log, so expectations compare that log with the indexes, scroll
// positions and names the menu reports. Parameterised tables cover movement, cancel and next, and
// sorting. Single tests cover submenus, callbacks that rebuild their own menu, and MenuNodeItems,
// whose item list must stay aligned with its options.
class Skill;
class Equipment;
// The two item types the game uses compile with forward declarations alone.
template class MenuNodeItems<Skill*>;
template class MenuNodeItems<std::shared_ptr<Equipment>>;

namespace {

using K = Configuration::Keys;

// The controller is a process-wide singleton, so each test must attach its own key source in
// SetUp; the log and the fake keys are fresh per test.
class MenuTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_controller = GameController::getInstance();
        m_controller->SetKeySource(&m_keys);
        // Fixed ticks of one sixtieth of a second, roughly 0.0167 each.
        m_controller->SetFixedTickTime(1.f / 60.f);
    }
    // Detaching matters because m_keys is destroyed with the fixture; otherwise the singleton
    // would keep a dangling pointer into the next test.
    void TearDown() override { m_controller->SetKeySource(nullptr); }

    // One frame in which the given actions are pressed: the menu checks its
    // keys, then every key goes up and a controller tick sees them up.
    void Press(MenuNode& menu, std::vector<K> actions) {
        // Actions go through their default bindings, so the tests press the same physical keys
        // whatever the user has configured.
        for (K action : actions) m_keys.Press(Configuration::GetInstance()->GetDefaultKey(action));
        menu.CheckKeyboardInput();
        m_keys.ReleaseAll();
        // AHeldKeyMovesOnce shows that a key still down across ticks counts once. Releasing and
        // ticking here is what lets two consecutive Press calls with the same action each
        // register.
        m_controller->Tick();
    }
    // One frame per action, so {D, D} moves two rows; Press(menu, {D, D}) would press one key once
    // and move one row.
    void PressEach(MenuNode& menu, const std::vector<K>& actions) {
        for (K action : actions) Press(menu, {action});
    }
    // A menu of n options named "0", "1", ... whose functions and select
    // functions write to the log.
    void Fill(MenuNode& menu, int n) {
        for (int i = 0; i < n; ++i) {
            const std::string name = std::to_string(i);
            // name is captured by value because the loop variable dies; the logged names tell the
            // tests which option's callbacks ran and in what order.
            menu.AddOption(
                name, [this, name] { m_log.push_back("use " + name); },
                [this, name] { m_log.push_back("select " + name); });
        }
    }
    // Lists the names in row order through the public accessors, used to check reordering and
    // rebuilds.
    static std::vector<std::string> Names(const MenuNode& menu) {
        std::vector<std::string> names;
        for (int i = 0; i < menu.GetNrOptions(); ++i) names.push_back(menu.GetOption(i)->GetName());
        return names;
    }

    GameController* m_controller = nullptr;
    FakeKeySource m_keys;
    std::vector<std::string> m_log;
};

// ------------------------------------------------------- moving and scrolling

struct MoveCase {
    // options and maxShown shape the menu; keys are pressed one per frame; selected and scroll are
    // the expected index and the first shown row.
    const char* name;
    int options;
    int maxShown;
    std::vector<K> keys;
    int selected;
    int scroll;
};

// Found by gtest through argument-dependent lookup, so failure messages show the case name instead
// of raw bytes.
void PrintTo(const MoveCase& c, std::ostream* out) { *out << c.name; }

class MenuMoving : public MenuTest, public ::testing::WithParamInterface<MoveCase> {};

TEST_P(MenuMoving, EndsOnTheRowOfTheTable) {
    const MoveCase& c = GetParam();
    MenuNode menu(200);
    Fill(menu, c.options);
    // Set after filling, so the limit applies to an already populated list.
    menu.SetMaxShownOptions(c.maxShown);
    PressEach(menu, c.keys);
    EXPECT_EQ(menu.GetSelected(), c.selected);
    EXPECT_EQ(menu.GetScrollPosition(), c.scroll);
    // For non-empty menus, the selected row must lie in the window [scroll, scroll + maxShown).
    if (c.options > 0) {
        EXPECT_LE(menu.GetScrollPosition(), menu.GetSelected());
        EXPECT_LT(menu.GetSelected(), menu.GetScrollPosition() + c.maxShown);
    }
}

// One-letter names keep the key sequences in the tables readable.
const K D = Configuration::MoveDown;
const K U = Configuration::MoveUp;

// SixDownScrollsThree: ten rows with four shown; six downs select 6, and the first shown row
// becomes 6 - 4 + 1 = 3. Four ups then reach 2, which lies above 3, so the window moves up to
// start at 2. With one row shown, the scroll always equals the selection (2). Moves clamp at both
// ends rather than wrap. Test names come from MoveCase::name, so each name must be a valid
// identifier.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuMoving,
    ::testing::Values(MoveCase{"SixDownScrollsThree", 10, 4, {D, D, D, D, D, D}, 6, 3},
                      MoveCase{"ThenFourUpScrollsBack", 10, 4, {D, D, D, D, D, D, U, U, U, U}, 2, 2},
                      MoveCase{"NoWrapAtTheTop", 3, 4, {U, U}, 0, 0},
                      MoveCase{"NoWrapAtTheBottom", 3, 4, {D, D, D, D, D}, 2, 0},
                      MoveCase{"OneRowScrollsEveryStep", 5, 1, {D, D, D, U}, 2, 2},
                      MoveCase{"EmptyMenuStays", 0, 4, {D, U, D}, 0, 0}),
    [](const ::testing::TestParamInfo<MoveCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, DownAndUpInOneFrameMovesDownOnly) {
    MenuNode menu(200);
    Fill(menu, 5);
    // Both keys are down in the same check, and only the down move is applied.
    Press(menu, {D, U});
    EXPECT_EQ(menu.GetSelected(), 1);
    // The up press was not tested, so it still counts in the next frame.
    m_keys.Press(Configuration::GetInstance()->GetDefaultKey(U));
    menu.CheckKeyboardInput();
    EXPECT_EQ(menu.GetSelected(), 0);
}

// The key goes down once and is never released. Five checks with ticks in between still move only
// one row.
TEST_F(MenuTest, AHeldKeyMovesOnce) {
    MenuNode menu(200);
    Fill(menu, 5);
    m_keys.Press(Configuration::GetInstance()->GetDefaultKey(D));
    for (int frame = 0; frame < 5; ++frame) {
        menu.CheckKeyboardInput();
        m_controller->Tick();
    }
    EXPECT_EQ(menu.GetSelected(), 1);
}

// ------------------------------------------------------------ select, use

TEST_F(MenuTest, SelectFunctionsRunOnEveryMoveAlsoWhenTheSelectionStays) {
    MenuNode menu(200);
    Fill(menu, 2);
    // With two rows, the second down cannot move past row 1, yet the select function of row 1 runs
    // again; likewise for the second up at row 0.
    PressEach(menu, {D, D, U, U});
    EXPECT_EQ(m_log, (std::vector<std::string>{"select 1", "select 1", "select 0", "select 0"}));
    m_log.clear();
    // ShowSelected(false) calls nothing. ShowSelected(true) reruns the current row's select
    // function.
    menu.ShowSelected(false);
    EXPECT_TRUE(m_log.empty());
    menu.ShowSelected(true);
    EXPECT_EQ(m_log, (std::vector<std::string>{"select 0"}));
}

TEST_F(MenuTest, DisabledOptionsAreSelectedButNotUsed) {
    MenuNode menu(200);
    menu.AddOption("a", [this] { m_log.push_back("use a"); });
    // A disabled option can still carry a select function, and that function runs when the row is
    // reached.
    menu.AddDisabledOption("b", [this] { m_log.push_back("select b"); });
    // The bool overload adds c as unavailable; the steps show that accepting on it does nothing
    // until SetAvailableForOption enables it.
    menu.AddOption("c", [this] { m_log.push_back("use c"); }, false);
    menu.AddDisabledOption("d");
    struct Step {
        K key;
        int selected;
        std::vector<std::string> log;
    };
    // Moving does not skip unavailable options; accept on them does nothing.
    const std::vector<Step> steps = {
        {Configuration::Accept, 0, {"use a"}}, {D, 1, {"select b"}}, {Configuration::Accept, 1, {}},
        {D, 2, {}},                            {Configuration::Accept, 2, {}}, {D, 3, {}},
        {Configuration::Accept, 3, {}},
    };
    for (const Step& step : steps) {
        m_log.clear();
        Press(menu, {step.key});
        EXPECT_EQ(menu.GetSelected(), step.selected);
        EXPECT_EQ(m_log, step.log) << "at option " << step.selected;
    }
    menu.SetAvailableForOption(2, true);
    menu.SetAvailableForOption(17, true);  // ignored
    menu.SetAvailableForOption(-1, true);  // ignored
    m_log.clear();
    // Up moves from d (3) to c (2); c was enabled at index 2, so accept now runs its function.
    PressEach(menu, {U, Configuration::Accept});
    EXPECT_EQ(m_log, (std::vector<std::string>{"use c"}));
}

TEST_F(MenuTest, PerOptionOperationsIgnoreIndexesOutsideTheList) {
    MenuNode menu(200);
    Fill(menu, 2);
    menu.AddValueToOption(1, "42");
    // Indexes 2 and -1 are outside the two rows and leave every value unchanged.
    menu.AddValueToOption(2, "x");
    menu.AddValueToOption(-1, "x");
    // The test never deletes node; after AddNodeToOption it is left to the menu.
    auto* node = new Node();
    menu.AddNodeToOption(0, node);
    Node* stray = new Node();
    menu.AddNodeToOption(5, stray);  // not taken
    delete stray;
    EXPECT_EQ(menu.GetOption(1)->GetValue(), "42");
    EXPECT_EQ(menu.GetOption(0)->GetValue(), "");
    EXPECT_EQ(menu.GetOption(0)->GetNode(), node);
    // An out-of-range index yields nullptr rather than a pointer past the list.
    EXPECT_EQ(menu.GetOption(2), nullptr);
}

TEST_F(MenuTest, BackgroundCoversTheShownRows) {
    MenuNode menu(120);
    // An empty menu shows no rows.
    EXPECT_EQ(menu.GetShownRows(), 0);
    Fill(menu, 6);
    // Six options with the default limit show four rows, so the default maximum is 4.
    EXPECT_EQ(menu.GetShownRows(), 4);
    menu.SetMaxShownOptions(0);  // ignored
    EXPECT_EQ(menu.GetShownRows(), 4);
    menu.SetFontSize(45);
    menu.SetSpacing(34);
    // Line height is font size plus spacing: 45 + 34 = 79.
    EXPECT_EQ(menu.GetLineHeight(), 79);
    menu.SetMaxShownOptions(8);
    // The new limit of 8 exceeds the six options, so the shown rows are min(8, 6) = 6.
    EXPECT_EQ(menu.GetShownRows(), 6);
}

// -------------------------------------------------------- cancel and next

struct CancelCase {
    const char* name;
    // The first four flags set the switches and whether a next function is stored; key is the
    // single press, and visibleAfter and log are the expected outcome.
    bool cancelAvailable;
    bool previousAvailable;
    bool nextAvailable;
    bool withNextFunction;
    K key;
    bool visibleAfter;
    std::vector<std::string> log;
};

void PrintTo(const CancelCase& c, std::ostream* out) { *out << c.name; }

class MenuCancelNext : public MenuTest, public ::testing::WithParamInterface<CancelCase> {};

TEST_P(MenuCancelNext, KeyDoesWhatTheSwitchesAllow) {
    const CancelCase& c = GetParam();
    MenuNode menu(200);
    Fill(menu, 2);
    // Storing the functions switches nothing on.
    menu.CallOnCancel([this] { m_log.push_back("cancel"); });
    if (c.withNextFunction) menu.CallOnNext([this] { m_log.push_back("next"); });
    // The switches are set after the functions are stored, so only the flags decide what the press
    // does.
    menu.CancelAvailable(c.cancelAvailable);
    menu.PreviousAvailable(c.previousAvailable);
    menu.NextAvailable(c.nextAvailable);
    Press(menu, {c.key});
    EXPECT_EQ(menu.IsVisible(), c.visibleAfter);
    EXPECT_EQ(m_log, c.log);
}

const K Cancel = Configuration::Cancel;
const K Left = Configuration::MoveLeft;
const K Right = Configuration::MoveRight;

// Left closes only when both previous and cancel are on (PreviousNeedsCancel). Right needs next
// on. With next on but no next function stored, Right uses the selected option, here row 0,
// logging "use 0".
INSTANTIATE_TEST_SUITE_P(
    Table, MenuCancelNext,
    ::testing::Values(CancelCase{"CancelOffIgnoresCancel", false, false, false, false, Cancel, true, {}},
                      CancelCase{"CancelClosesAndRuns", true, false, false, false, Cancel, false, {"cancel"}},
                      CancelCase{"LeftWithoutPreviousDoesNothing", true, false, false, false, Left, true, {}},
                      CancelCase{"LeftWithPreviousCloses", true, true, false, false, Left, false, {"cancel"}},
                      CancelCase{"PreviousNeedsCancel", false, true, false, false, Left, true, {}},
                      CancelCase{"RightOffDoesNothing", false, false, false, true, Right, true, {}},
                      CancelCase{"RightRunsNext", false, false, true, true, Right, true, {"next"}},
                      CancelCase{"RightWithoutNextUses", false, false, true, false, Right, true, {"use 0"}}),
    [](const ::testing::TestParamInfo<CancelCase>& info) { return std::string(info.param.name); });

// CallOnCancel alone does not enable cancel; the first press is ignored and the menu stays
// visible.
TEST_F(MenuTest, CancelStoredBeforeItIsSwitchedOnRunsOnlyAfterwards) {
    MenuNode menu(200);
    Fill(menu, 1);
    int cancels = 0;
    menu.CallOnCancel([&cancels] { ++cancels; });
    Press(menu, {Cancel});
    EXPECT_EQ(cancels, 0);
    EXPECT_TRUE(menu.IsVisible());
    menu.CancelAvailable(true);
    Press(menu, {Cancel});
    EXPECT_EQ(cancels, 1);
    EXPECT_FALSE(menu.IsVisible());
}

TEST_F(MenuTest, AcceptWinsOverCancelAndRightInOneFrame) {
    MenuNode menu(200);
    Fill(menu, 2);
    menu.CancelAvailable(true);
    menu.NextAvailable(true);
    menu.CallOnNext([this] { m_log.push_back("next"); });
    // Accept, cancel and right arrive in one frame; the expectations show only the use of row 0
    // happens and the menu stays open.
    Press(menu, {Configuration::Accept, Cancel, Right});
    EXPECT_EQ(m_log, (std::vector<std::string>{"use 0"}));
    EXPECT_TRUE(menu.IsVisible());
}

// ---------------------------------------------------------------- sorting

struct SortCase {
    const char* name;
    // keys are pressed one per frame starting from row 1; order is the expected names, sorts the
    // expected (from, to) callback calls, and selected the final row.
    std::vector<K> keys;
    std::vector<std::string> order;
    std::vector<std::pair<int, int>> sorts;
    int selected;
};

void PrintTo(const SortCase& c, std::ostream* out) { *out << c.name; }

class MenuSorting : public MenuTest, public ::testing::WithParamInterface<SortCase> {};

const K Action = Configuration::Action;
const K Accept = Configuration::Accept;

TEST_P(MenuSorting, MovesTheOptionAsTheTableSays) {
    const SortCase& c = GetParam();
    MenuNode menu(200);
    Fill(menu, 5);
    std::vector<std::pair<int, int>> sorts;
    // Records every reported move as (from, to).
    menu.EnableSorting([&sorts](int from, int to) { sorts.emplace_back(from, to); });
    // Switched on so the test can show that cancel inside sort mode does not close the menu.
    menu.CancelAvailable(true);
    Press(menu, {D});  // start on index 1
    // Drops the "select 1" entry from the starting move, so the log holds only what happened
    // during sorting.
    m_log.clear();
    PressEach(menu, c.keys);
    EXPECT_EQ(Names(menu), c.order);
    EXPECT_EQ(sorts, c.sorts);
    EXPECT_EQ(menu.GetSelected(), c.selected);
    EXPECT_FALSE(menu.IsSortMode());
    EXPECT_TRUE(menu.IsVisible()) << "cancel in sort mode does not close";
    // In sort mode nothing was used or selected.
    for (const std::string& line : m_log) EXPECT_EQ(line.find("select"), std::string::npos) << line;
    for (const std::string& line : m_log) EXPECT_EQ(line.find("use"), std::string::npos) << line;
}

// DownTwiceAccept moves "1" from 1 to 3, giving 0 2 3 1 4 and one call (1, 3). Cancel restores the
// order with no call, yet the selection stays on row 3. Two ups from row 1 clamp at 0, so the call
// is (1, 0). Accepting without moving reports nothing.
INSTANTIATE_TEST_SUITE_P(
    Table, MenuSorting,
    ::testing::Values(
        SortCase{"DownTwiceAccept", {Action, D, D, Accept}, {"0", "2", "3", "1", "4"}, {{1, 3}}, 3},
        SortCase{"DownTwiceCancel", {Action, D, D, Cancel}, {"0", "1", "2", "3", "4"}, {}, 3},
        SortCase{"ActionEndsToo", {Action, D, D, D, Action}, {"0", "2", "3", "4", "1"}, {{1, 4}}, 4},
        SortCase{"UpToTheTop", {Action, U, U, Accept}, {"1", "0", "2", "3", "4"}, {{1, 0}}, 0},
        SortCase{"SameRowMovesNothing", {Action, Accept}, {"0", "1", "2", "3", "4"}, {}, 1}),
    [](const ::testing::TestParamInfo<SortCase>& info) { return std::string(info.param.name); });

TEST_F(MenuTest, ActionWithoutSortingEnabledDoesNothing) {
    MenuNode menu(200);
    Fill(menu, 3);
    Press(menu, {Action});
    EXPECT_FALSE(menu.IsSortMode());
    // A null sort callback is accepted; SetEnableSorting switches sorting off and on again
    // independently of the stored callback.
    menu.EnableSorting(nullptr);
    menu.SetEnableSorting(false);
    Press(menu, {Action});
    EXPECT_FALSE(menu.IsSortMode());
    menu.SetEnableSorting(true);
    Press(menu, {Action});
    EXPECT_TRUE(menu.IsSortMode());
}

// Even with no rows, Action enters sort mode, so the first cancel ends sort mode instead of
// closing the menu.
TEST_F(MenuTest, AnEmptySortableMenuEntersSortModeSoCancelEndsItFirst) {
    MenuNode menu(200);
    int sorted = 0;
    menu.EnableSorting([&sorted](int, int) { ++sorted; });
    menu.CancelAvailable(true);
    Press(menu, {Action});
    EXPECT_TRUE(menu.IsSortMode());
    Press(menu, {Cancel});
    EXPECT_FALSE(menu.IsSortMode());
    EXPECT_TRUE(menu.IsVisible()) << "the first cancel only ends sort mode";
    PressEach(menu, {Action, D, Accept});
    // Accept in sort mode on an empty list calls no sort callback.
    EXPECT_EQ(sorted, 0) << "nothing to move";
    Press(menu, {Cancel});
    EXPECT_FALSE(menu.IsVisible());
}

TEST_F(MenuTest, ResetOptionsEndsSortModeAndSelectsTheFirstRow) {
    MenuNode menu(200);
    Fill(menu, 8);
    menu.EnableSorting(nullptr);
    // Six downs with four rows shown leave the selection at 6 and the scroll at 3 before Action
    // enters sort mode.
    PressEach(menu, {D, D, D, D, D, D, Action});
    ASSERT_TRUE(menu.IsSortMode());
    // Resetting clears the options and sort mode and brings selection and scroll back to zero.
    menu.ResetOptions();
    EXPECT_FALSE(menu.IsSortMode());
    EXPECT_EQ(menu.GetSelected(), 0);
    EXPECT_EQ(menu.GetScrollPosition(), 0);
    EXPECT_EQ(menu.GetShownRows(), 0);
    Fill(menu, 2);
    // Had sort mode survived, the first "action" would try to move option 6.
    PressEach(menu, {Action, D, Action});
    EXPECT_EQ(Names(menu), (std::vector<std::string>{"1", "0"}));
}

// --------------------------------------------------------------- submenus

// Counts its own deletion.
class CountedMenu : public MenuNode {
public:
    // The destructor bumps a counter owned by the test, so the test can see when the parent
    // deletes its child.
    CountedMenu(int width, int* deaths) : MenuNode(width), m_deaths(deaths) {}
    ~CountedMenu() override { ++*m_deaths; }

private:
    int* m_deaths;
};

TEST_F(MenuTest, AnOpenSubmenuTakesTheKeysAndIsDeletedAtTheNextCheckAfterClosing) {
    MenuNode menu(200);
    Fill(menu, 3);
    menu.CancelAvailable(true);
    int deaths = 0;
    auto* submenu = new CountedMenu(100, &deaths);
    submenu->AddOption("sub", [this] { m_log.push_back("use sub"); });
    // A null function makes accept on this row a no-op; only "sub" appears in the log.
    submenu->AddOption("sub2", nullptr);
    submenu->CancelAvailable(true);
    // The test never deletes submenu; the expectations below show that the parent deletes it.
    menu.addChild(submenu);

    // Down and accept go to the submenu: it moves to "sub2", whose null function does nothing, and
    // the parent stays on row 0.
    PressEach(menu, {D, Accept});
    EXPECT_EQ(menu.GetSelected(), 0) << "the parent ignores its keys while the submenu is open";
    EXPECT_EQ(submenu->GetSelected(), 1);
    PressEach(menu, {U, Accept});
    EXPECT_EQ(m_log, (std::vector<std::string>{"use sub"}));

    // Cancel reaches the submenu, which is switched to allow it, so only the submenu closes.
    Press(menu, {Cancel});
    EXPECT_FALSE(submenu->IsVisible());
    EXPECT_TRUE(menu.IsVisible()) << "the press that closed the submenu is not seen by the parent";
    EXPECT_EQ(deaths, 0) << "still a child until the parent's next key check";
    ASSERT_EQ(menu.GetChildren().size(), 1u);

    // This check deletes the closed child and then handles the down press for the parent in the
    // same call.
    Press(menu, {D});
    EXPECT_EQ(deaths, 1);
    EXPECT_TRUE(menu.GetChildren().empty());
    EXPECT_EQ(menu.GetSelected(), 1) << "the same check already handles the parent's keys";
}

TEST_F(MenuTest, OnlyTheLastSubmenuTakesTheKeys) {
    MenuNode menu(200);
    Fill(menu, 2);
    auto* first = new MenuNode(100);
    Fill(*first, 2);
    auto* second = new MenuNode(100);
    Fill(*second, 2);
    menu.addChild(first);
    menu.addChild(second);
    // Only the child added last receives the press; the earlier child keeps row 0.
    Press(menu, {D});
    EXPECT_EQ(first->GetSelected(), 0);
    EXPECT_EQ(second->GetSelected(), 1);
}

TEST_F(MenuTest, ResetOptionsClosesSubmenusAndDeletesThemLater) {
    MenuNode menu(200);
    Fill(menu, 2);
    int deaths = 0;
    auto* submenu = new CountedMenu(100, &deaths);
    menu.addChild(submenu);
    // Resetting hides the child but defers its deletion to the next key check.
    menu.ResetOptions();
    EXPECT_FALSE(submenu->IsVisible());
    EXPECT_EQ(deaths, 0);
    Fill(menu, 2);
    Press(menu, {D});
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(menu.GetSelected(), 1);
}

// ------------------------------------------- callbacks that change the menu

// Functions carry a heap-held capture, so a function destroyed while it runs
// shows up under AddressSanitizer.
TEST_F(MenuTest, AnOptionFunctionMayResetItsOwnMenu) {
    MenuNode menu(200);
    const std::string payload(64, 'x');
    std::function<void()> rebuild;
    // rebuild captures itself by reference so it can add itself again. It resets the list before
    // logging, so it keeps using its captured payload after the option that held it was cleared.
    rebuild = [&menu, &rebuild, payload, this] {
        menu.ResetOptions();
        m_log.push_back(payload.substr(0, 3));
        menu.AddOption("again", rebuild);
        menu.AddOption("other", nullptr);
    };
    menu.AddOption("rebuild", rebuild);
    menu.AddOption("x", nullptr);
    // Moving down and back up puts the selection on "rebuild" through ordinary frames before
    // accept.
    Press(menu, {D});
    PressEach(menu, {U, Accept});
    EXPECT_EQ(m_log, (std::vector<std::string>{"xxx"}));
    EXPECT_EQ(Names(menu), (std::vector<std::string>{"again", "other"}));
    // Accept and down in one frame: the move acts on the rebuilt list.
    Press(menu, {Accept, D});
    EXPECT_EQ(menu.GetSelected(), 1);
    EXPECT_EQ(m_log.size(), 2u);
}

TEST_F(MenuTest, SelectCancelNextAndSortFunctionsMayResetTheMenu) {
    MenuNode menu(200);
    const std::string payload(64, 'y');
    auto reset = [&menu, payload] {
        menu.ResetOptions();
        menu.AddOption(payload.substr(0, 1), nullptr);
    };
    menu.AddOption("a", nullptr, reset);
    menu.AddOption("b", nullptr, reset);
    // The down move runs the select function of "b", which replaces the list with one row, so the
    // selection ends at 0.
    Press(menu, {D});  // the select function of "b" resets
    EXPECT_EQ(Names(menu), (std::vector<std::string>{"y"}));
    EXPECT_EQ(menu.GetSelected(), 0);

    menu.ResetOptions();
    Fill(menu, 3);
    menu.CallOnNext(reset);
    menu.NextAvailable(true);
    // Right runs the next function, which resets the list; the down press in the same frame then
    // acts on the single remaining row.
    Press(menu, {Right, D});
    EXPECT_EQ(Names(menu), (std::vector<std::string>{"y"}));

    menu.ResetOptions();
    Fill(menu, 3);
    // The sort callback resets during accept, and sort mode still ends.
    menu.EnableSorting([&reset](int, int) { reset(); });
    PressEach(menu, {Action, D, Accept});
    EXPECT_EQ(Names(menu), (std::vector<std::string>{"y"}));
    EXPECT_FALSE(menu.IsSortMode());

    menu.ResetOptions();
    Fill(menu, 3);
    menu.CancelAvailable(true);
    menu.CallOnCancel(reset);
    // The cancel callback resets; the down press in the same frame must still work on the rebuilt
    // list.
    Press(menu, {Cancel, D});
    EXPECT_EQ(Names(menu), (std::vector<std::string>{"y"}));
}

TEST_F(MenuTest, ASubmenuCallbackMayResetItsParentAndOpenANewSubmenu) {
    MenuNode menu(200);
    Fill(menu, 2);
    int deaths = 0;
    auto* submenu = new CountedMenu(100, &deaths);
    MenuNode* replacement = nullptr;
    // Runs inside the submenu's own key handling: it resets the parent, which closes this submenu,
    // and attaches a replacement child.
    submenu->AddOption("replace", [&menu, &replacement, this] {
        menu.ResetOptions();
        Fill(menu, 3);
        replacement = new MenuNode(100);
        Fill(*replacement, 2);
        menu.addChild(replacement);
    });
    menu.addChild(submenu);
    Press(menu, {Accept});
    ASSERT_NE(replacement, nullptr);
    EXPECT_EQ(deaths, 0) << "the running submenu is not deleted under its own feet";
    // The next check deletes the old submenu and hands the down press to the replacement, leaving
    // the parent on row 0.
    Press(menu, {D});
    EXPECT_EQ(deaths, 1);
    EXPECT_EQ(replacement->GetSelected(), 1) << "the new submenu takes the keys";
    EXPECT_EQ(menu.GetSelected(), 0);
}

// ------------------------------------------------------------ item menus

class ItemMenuTest : public MenuTest {
protected:
    using Item = std::shared_ptr<std::string>;
    // The constructor takes the width and a function that receives the selected item; here it logs
    // the item's text.
    ItemMenuTest() : m_menu(200, [this](Item item) { m_log.push_back("item " + *item); }) {}
    void FillItems(const std::vector<std::string>& names) {
        for (const std::string& name : names) {
            // Each option gets its own shared string, so Items() can be compared with Names()
            // after sorting.
            m_menu.AddOptionWithItem(
                name, [this, name] { m_log.push_back("use " + name); }, std::make_shared<std::string>(name));
        }
    }
    // Reads the item list directly, independent of the option names.
    std::vector<std::string> Items() const {
        std::vector<std::string> names;
        for (const Item& item : m_menu.GetItems()) names.push_back(*item);
        return names;
    }
    MenuNodeItems<Item> m_menu;
};

TEST_F(ItemMenuTest, SelectFunctionsRunOnlyWhenTheSelectionMoved) {
    FillItems({"a", "b", "c"});
    for (int i = 0; i < 3; ++i) m_menu.AddValueToOption(i, "v");
    m_menu.GetOption(1)->SetSelectFunction([this] { m_log.push_back("select b"); });
    // The item function runs only when the row changes, and the option's select function runs
    // after it. The third down is at the last row, so nothing is logged.
    PressEach(m_menu, {D, D, D});
    EXPECT_EQ(m_log, (std::vector<std::string>{"item b", "select b", "item c"}));
    m_log.clear();
    PressEach(m_menu, {U, U, U});
    EXPECT_EQ(m_log, (std::vector<std::string>{"item b", "select b", "item a"}));
    m_log.clear();
    // At row "a", which has no select function, this logs nothing and hands no item over.
    m_menu.ShowSelected(true);  // the option's select function only
    PressEach(m_menu, {D});
    m_log.clear();
    // Run again at row "b": only the option's select function runs, not the item function.
    m_menu.ShowSelected(true);
    EXPECT_EQ(m_log, (std::vector<std::string>{"select b"}));
}

TEST_F(ItemMenuTest, ScrollingFollowsTheSelection) {
    FillItems({"a", "b", "c", "d", "e", "f"});
    m_menu.SetMaxShownOptions(2);
    // Six rows with two shown: three downs select 3, and the first shown row becomes 3 - 2 + 1 =
    // 2.
    PressEach(m_menu, {D, D, D});
    EXPECT_EQ(m_menu.GetSelected(), 3);
    EXPECT_EQ(m_menu.GetScrollPosition(), 2);
    PressEach(m_menu, {U, U, U, U});
    EXPECT_EQ(m_menu.GetSelected(), 0);
    EXPECT_EQ(m_menu.GetScrollPosition(), 0);
}

TEST_F(ItemMenuTest, SortingKeepsItemsBesideTheirOptions) {
    FillItems({"a", "b", "c"});
    std::vector<std::pair<int, int>> sorts;
    m_menu.EnableSorting([&sorts](int from, int to) { sorts.emplace_back(from, to); });
    // Row 0 is moved down to row 2 in sort mode; no item or select function is called.
    PressEach(m_menu, {Action, D, D});
    EXPECT_TRUE(m_log.empty()) << "in sort mode nothing is handed to the select functions";
    Press(m_menu, {Accept});
    EXPECT_EQ(Names(m_menu), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(Items(), (std::vector<std::string>{"b", "c", "a"}));
    EXPECT_EQ(sorts, (std::vector<std::pair<int, int>>{{0, 2}}));
    // The selection remains on row 2, where "a" now is; moving it up one row gives b a c and
    // reports (2, 1).
    PressEach(m_menu, {Action, U, Action});
    EXPECT_EQ(Names(m_menu), (std::vector<std::string>{"b", "a", "c"}));
    EXPECT_EQ(Items(), (std::vector<std::string>{"b", "a", "c"}));
    // Accept on each row uses that row's own option.
    m_log.clear();
    // From row 1, up reaches row 0; each later down hands over the new row's item before accept
    // uses that row's own option.
    PressEach(m_menu, {U, Accept, D, Accept, D, Accept});
    EXPECT_EQ(m_log, (std::vector<std::string>{"item b", "use b", "item a", "use a", "item c", "use c"}));
}

TEST_F(ItemMenuTest, ResetReleasesTheSharesOfTheItems) {
    auto shared = std::make_shared<std::string>("kept");
    m_menu.AddOptionWithItem("kept", nullptr, shared);
    // The test's pointer and the menu's copy make two owners.
    EXPECT_EQ(shared.use_count(), 2);
    m_menu.ResetOptions();
    EXPECT_EQ(shared.use_count(), 1);
    EXPECT_TRUE(m_menu.GetItems().empty());
    EXPECT_EQ(m_menu.GetNrOptions(), 0);
}

// Next is on but no item next function is stored, so Right uses the selected option "b".
TEST_F(ItemMenuTest, RightHandsTheSelectedItemOrUsesTheOption) {
    FillItems({"a", "b"});
    m_menu.NextAvailable(true);
    PressEach(m_menu, {D, Right});
    EXPECT_EQ(m_log, (std::vector<std::string>{"item b", "use b"}));
    m_log.clear();
    m_menu.CallOnNext([this](Item item) { m_log.push_back("next " + *item); });
    // With an item next function stored, Right hands it the selected item instead of using the
    // option.
    Press(m_menu, {Right});
    EXPECT_EQ(m_log, (std::vector<std::string>{"next b"}));
    m_log.clear();
    m_menu.NextAvailable(false);
    Press(m_menu, {Right});
    EXPECT_TRUE(m_log.empty());
}

TEST_F(ItemMenuTest, AnEmptyItemMenuNeverReadsPastItsList) {
    m_menu.NextAvailable(true);
    m_menu.CallOnNext([this](Item) { m_log.push_back("next"); });
    m_menu.EnableSorting([this](int, int) { m_log.push_back("sort"); });
    // No key on an empty item menu calls any function, sort included, and the selection stays at
    // 0.
    PressEach(m_menu, {D, U, Right, Accept, Action, D, Accept});
    EXPECT_TRUE(m_log.empty());
    EXPECT_EQ(m_menu.GetSelected(), 0);
}

TEST_F(ItemMenuTest, AnItemCallbackMayResetTheMenu) {
    // The callback captures the menu it is being passed to; the down press makes it reset the list
    // and add one fresh item.
    MenuNodeItems<Item> menu(200, [&menu](Item) {
        menu.ResetOptions();
        menu.AddOptionWithItem("fresh", nullptr, std::make_shared<std::string>("fresh"));
    });
    menu.AddOptionWithItem("a", nullptr, std::make_shared<std::string>("a"));
    menu.AddOptionWithItem("b", nullptr, std::make_shared<std::string>("b"));
    Press(menu, {D});
    EXPECT_EQ(Names(menu), (std::vector<std::string>{"fresh"}));
    EXPECT_EQ(menu.GetSelected(), 0);
}

TEST_F(ItemMenuTest, PlainAddingOperationsAreRefused) {
    try {
        // The item menu refuses options without an item, throwing InvalidFunctionException with
        // this message.
        m_menu.AddOption("x", nullptr, true);
        FAIL() << "no exception";
    } catch (const InvalidFunctionException& error) {
        EXPECT_STREQ(error.what(), "MenuNodeItems::AddOption only with item available!");
    }
    try {
        m_menu.AddDisabledOption("x");
        FAIL() << "no exception";
    } catch (const InvalidFunctionException& error) {
        EXPECT_STREQ(error.what(), "MenuNodeItems::AddDisabledOption not available!");
    }
    // Through the base class too.
    MenuNode& base = m_menu;
    EXPECT_THROW(base.AddOption("x", nullptr, true), InvalidFunctionException);
    EXPECT_EQ(m_menu.GetNrOptions(), 0);
    EXPECT_TRUE(m_menu.GetItems().empty());
}

}  // namespace
