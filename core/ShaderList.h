#pragma once
// The shaders of the game, loaded from "shader/" on first use and shared by
// every user for the rest of the run. Ask sf::Shader::isAvailable() first:
// without shader support nothing here may be called.
#include <SFML/Graphics/Shader.hpp>
#include <map>
#include <memory>
#include <string>

class ShaderList {
public:
    enum ShaderFiles { SpriteSheetAnimation = 0 };

    virtual ~ShaderList() = default;

    // The loaded fragment shader; throws InvalidArgumentException when the
    // file is missing or does not compile.
    static sf::Shader* GetShader(ShaderList::ShaderFiles file);
    static std::string GetPath(ShaderList::ShaderFiles file);

private:
    // Filled on first use, never emptied (shaders must outlive every sprite).
    static inline std::map<ShaderFiles, std::unique_ptr<sf::Shader>>* m_shaders = nullptr;
};
