// Shows one frame of a sprite sheet whose frames stand side by side in one
// row. The sprite's texture rectangle covers the first frame of its row, so
// its texture coordinates span [0, 1 / numberFrames] across; moving right by
// frameId / numberFrames of the sheet's width lands on frame frameId. This
// needs the sheet to be exactly numberFrames frames wide.
#version 110

uniform sampler2D sheet;  // not set by the game: SFML binds the sprite's texture to unit 0
uniform float frameId;
uniform float numberFrames;

void main()
{
    vec2 uv = gl_TexCoord[0].xy;
    uv.x += frameId / max(numberFrames, 1.0);
    gl_FragColor = gl_Color * texture2D(sheet, uv);
}
