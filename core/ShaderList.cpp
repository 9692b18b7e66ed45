#include "core/ShaderList.h"

#include "core/Exceptions.h"
#include "core/RegularFile.h"

std::string ShaderList::GetPath(ShaderList::ShaderFiles file) {
    switch (file) {
        case SpriteSheetAnimation: return "shader/spriteSheetAnimation.frag";
    }
    return "shader/spriteSheetAnimation.frag";
}

sf::Shader* ShaderList::GetShader(ShaderList::ShaderFiles file) {
    // Made on first use and never destroyed: no static object may touch the
    // graphics driver, at start or at exit.
    if (!m_shaders) m_shaders = new std::map<ShaderFiles, std::unique_ptr<sf::Shader>>();
    auto it = m_shaders->find(file);
    if (it != m_shaders->end()) return it->second.get();
    const std::string path = GetPath(file);
    auto shader = std::make_unique<sf::Shader>();
    // The library would wait forever on a FIFO and ask for 2^63 bytes on a
    // folder: only a regular file is read.
    if (RegularFile::Check(path) != RegularFile::Result::Read || !shader->loadFromFile(path, sf::Shader::Fragment))
        throw InvalidArgumentException("Could not load Shader: " + path);
    sf::Shader* result = shader.get();
    (*m_shaders)[file] = std::move(shader);
    return result;
}
