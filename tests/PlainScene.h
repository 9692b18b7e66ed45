#pragma once
// A scene that does nothing but report its kind: it stands in the stack below
// or around the scenes under test.
#include "scenes/SceneManager.h"

namespace test {

class PlainScene : public SceneManager {
public:
    explicit PlainScene(SceneManagerType type = Other) : m_type(type) {}
    void Tick() override {}
    SceneManagerType GetType() override { return m_type; }

private:
    SceneManagerType m_type;
};

}  // namespace test
