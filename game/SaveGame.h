#pragma once
// The save game file: the party, then the scene stack, in one archive. The
// controller writes it through the atomic write and reads it into fresh
// objects that replace its own only after the whole file was read and
// checked, with the checks every saved record makes (LoadCheck: the file's
// archive holds its Reading).
#include <memory>
#include <vector>

#include "core/LoadCheck.h"
#include "core/SaveArchiveFwd.h"

class Party;
class SceneManager;

// Its own records are checked as every saved record is: Fail, CheckShared and
// the Reading come with it.
class SaveGame : public LoadCheck {
public:
    using SceneList = std::vector<std::shared_ptr<SceneManager>>;

    // Writes the party and the saved scenes of `stack` to the file at `path`
    // (atomically); what it came to, the old file left unless it is in place.
    static SaveArchive::FileOutcome WriteFile(const std::string& path, Party& party, const SceneList& stack);

    // What a whole read of the file gave: its scenes, bottom first, and the
    // dungeon its levels share (null when it holds none), which goes after
    // the levels that refer to it.
    struct Loaded {
        std::unique_ptr<DungeonConfiguration> configuration;
        SceneList scenes;
    };
    // Reads and checks the whole file at `path`. While it reads, `party`
    // holds the loaded party (scenes built meanwhile read it, the game menu's
    // money line among them); on success it keeps it and `loaded` holds the
    // rest; after any fault it has its previous contents back and the
    // outcome says why: no file, a file the system could not read this time
    // (NotRead), or one whose bytes are refused (Damaged; also a file too
    // large or no regular file).
    static SaveArchive::FileOutcome ReadFile(const std::string& path, Party& party, Loaded& loaded);

    // The scenes of the stack that have a saved form (main menu, village,
    // dungeon levels, game menu), bottom first. Anything else on the stack, a
    // message box left below a level for instance, is not saved.
    static SceneList SavedScenes(const SceneList& stack);
    // True for a scene whose class has a saved form.
    static bool HasSavedForm(const SceneManager& scene);

    // The whole file after the byte-order byte: party, then scenes.
    static void Write(SaveArchive::Output& ar, Party& party, const SceneList& scenes);
    // The scene part: count, then every scene; none may be null.
    static void ReadScenes(SaveArchive::Input& ar, SceneList& scenes);
    // The shape the game saves: a main menu at the bottom, a game menu on top,
    // between them nothing or a village followed by dungeon levels 1 to k of
    // one dungeon. Throws cereal::Exception otherwise.
    static void CheckStack(const SceneList& scenes);
};
