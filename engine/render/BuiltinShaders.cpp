// GLSL of the game's own shaders. One dialect: every source here compiles as GLSL 3.30 core and
// as GLSL ES 3.00; the backend prepends the #version line and default precisions.
#include "engine/render/BuiltinShaders.h"

namespace eng::shaders {

// Shared by every world shader: the bending horizon and the fog.
const char* const kWorldVertexCommon = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 1) in vec3 a_Normal;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec2 a_UV;

uniform mat4 u_Model;
uniform mat3 u_NormalMatrix;
uniform mat4 u_ViewProj;
uniform vec3 u_CameraPos;
uniform vec2 u_CameraAhead;  // the camera's forward direction across the ground, normalised
uniform vec4 u_Fog;          // mode (0 none, 1 linear, 2 exp, 3 exp2), start, end, density
uniform float _Curvature;
uniform float _Curve;

// The horizon bends away: a vertex sinks with the square of how far ahead of the camera it is.
vec3 bendWorld(vec3 world) {
    float ahead = dot(world.xz - u_CameraPos.xz, u_CameraAhead);
    world.y -= _Curvature * _Curve * 0.0001 * ahead * ahead;
    return world;
}

// 1 = no fog, 0 = all fog.
float fogFactor(vec3 world) {
    float d = distance(world, u_CameraPos);
    float f = 1.0;
    if (u_Fog.x > 2.5) {
        float e = u_Fog.w * d;
        f = exp(-e * e);
    } else if (u_Fog.x > 1.5) {
        f = exp(-u_Fog.w * d);
    } else if (u_Fog.x > 0.5) {
        f = (u_Fog.z - d) / max(u_Fog.z - u_Fog.y, 0.0001);
    }
    return clamp(f, 0.0, 1.0);
}
)GLSL";

// Declares no attributes or uniforms, so it needs kWorldVertexCommon placed before it. The bend
// happens in world space, before u_ViewProj, and the fog distance is taken from the bent position.
// With _Curvature 1 and _Curve 10, a vertex 100 units ahead sinks by 10 * 0.0001 * 10000 = 10. The
// outputs must match the inputs of kStandardFragment and kUnlitFragment by name and type, so a
// rename has to be made in all three.
const char* const kStandardVertex = R"GLSL(
out vec4 v_Color;
out vec3 v_Normal;
out vec2 v_UV;
out float v_Fog;

void main() {
    vec3 world = bendWorld((u_Model * vec4(a_Position, 1.0)).xyz);
    v_Color = a_Color;
    v_Normal = u_NormalMatrix * a_Normal;
    v_UV = a_UV;
    v_Fog = fogFactor(world);
    gl_Position = u_ViewProj * vec4(world, 1.0);
}
)GLSL";

// Low-poly lit: vertex colours x tint, a sun with a little wrap so shaded sides stay readable,
// ambient, greyscale for locked cards, fog.
const char* const kStandardFragment = R"GLSL(
in vec4 v_Color;
in vec3 v_Normal;
in vec2 v_UV;
in float v_Fog;

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _ColorMult;
uniform float _Grayscale;
uniform float _Visibility;
uniform vec3 u_SunDir;
uniform vec3 u_SunColor;
uniform vec3 u_Ambient;
uniform vec3 u_FogColor;

out vec4 o_Color;

void main() {
    vec4 base = v_Color * _Color * _ColorMult * texture(_MainTex, v_UV);
    vec3 n = normalize(v_Normal);
    float ndl = dot(n, u_SunDir);
    float light = max(ndl, 0.0) * 0.85 + (ndl * 0.5 + 0.5) * 0.15;
    vec3 rgb = base.rgb * (u_Ambient + u_SunColor * light);
    float grey = dot(rgb, vec3(0.299, 0.587, 0.114));
    rgb = mix(rgb, vec3(grey), clamp(_Grayscale, 0.0, 1.0));
    rgb = mix(u_FogColor, rgb, v_Fog);
    o_Color = vec4(rgb, base.a * _Visibility);
}
)GLSL";

// Takes the same inputs as kStandardFragment but uses neither sun nor ambient; v_Normal is
// declared and not read. Grey is mixed in before the fog, so the fog keeps its own colour even on
// a fully grey object. With _Grayscale at 1, pure red (1, 0, 0) becomes 0.299 in each channel, and
// a v_Fog of 0.5 then moves it halfway to u_FogColor. Fog leaves alpha alone; _Visibility scales
// it.
const char* const kUnlitFragment = R"GLSL(
in vec4 v_Color;
in vec3 v_Normal;
in vec2 v_UV;
in float v_Fog;

uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform vec4 _ColorMult;
uniform float _Grayscale;
uniform float _Visibility;
uniform vec3 u_FogColor;

out vec4 o_Color;

void main() {
    vec4 base = v_Color * _Color * _ColorMult * texture(_MainTex, v_UV);
    float grey = dot(base.rgb, vec3(0.299, 0.587, 0.114));
    vec3 rgb = mix(base.rgb, vec3(grey), clamp(_Grayscale, 0.0, 1.0));
    rgb = mix(u_FogColor, rgb, v_Fog);
    o_Color = vec4(rgb, base.a * _Visibility);
}
)GLSL";

// The water surface: vertices above the rest level rise with "_Height" (the wave grows as the
// player comes near), a faint swell, flat-shaded facets from screen derivatives, crest foam,
// drifting foam streaks and a foam line along the strip's edges (uv.x near 0 or 1) for shores.
const char* const kWaterVertex = R"GLSL(
uniform float _Height;
uniform float u_Time;

out vec3 v_World;
out vec2 v_UV;
out float v_Crest;
out float v_Fog;

void main() {
    vec3 p = a_Position;
    float raised = max(p.y, 0.0) * _Height;
    p.y = p.y > 0.0 ? raised : p.y;
    vec3 world = (u_Model * vec4(p, 1.0)).xyz;
    world.y += 0.06 * sin(world.x * 0.9 + u_Time * 1.7) * sin(world.z * 0.6 + u_Time * 1.3);
    world = bendWorld(world);
    v_World = world;
    v_UV = a_UV;
    v_Crest = raised;
    v_Fog = fogFactor(world);
    gl_Position = u_ViewProj * vec4(world, 1.0);
}
)GLSL";

// The cross product of the screen derivatives gives one normal per flat triangle, turned upward
// because its sign depends on the view. The noise weights add up to 1, and streaks begin at 0.72,
// so only peaks show. With _FoamHeight 2, crest foam starts at a raised height of 1.1 and is full
// at 1.9. With _ShoreFoamWidth 0.2 and wobble 1, shore foam is solid up to 0.1 from the edge and
// gone at 0.2. Zero width skips smoothstep, whose result is undefined when both edges are equal.
// Fog comes last, so it covers foam too.
const char* const kWaterFragment = R"GLSL(
in vec3 v_World;
in vec2 v_UV;
in float v_Crest;
in float v_Fog;

uniform vec4 _WaterColor;
uniform vec4 _FoamColor;
uniform vec4 _ShoreFoamColor;
uniform vec4 _Color;
uniform float _ShoreFoamWidth;
uniform float _FoamHeight;
uniform float _Visibility;
uniform float u_Time;
uniform vec3 u_CameraPos;
uniform vec3 u_SunDir;
uniform vec3 u_SunColor;
uniform vec3 u_Ambient;
uniform vec3 u_FogColor;

out vec4 o_Color;

float hash(vec2 p) {
    return fract(sin(dot(p, vec2(127.1, 311.7))) * 43758.5453);
}

float noise(vec2 p) {
    vec2 i = floor(p);
    vec2 f = fract(p);
    vec2 u = f * f * (3.0 - 2.0 * f);
    return mix(mix(hash(i), hash(i + vec2(1.0, 0.0)), u.x), mix(hash(i + vec2(0.0, 1.0)), hash(i + vec2(1.0, 1.0)), u.x), u.y);
}

void main() {
    vec3 n = normalize(cross(dFdx(v_World), dFdy(v_World)));
    if (n.y < 0.0) n = -n;
    vec3 water = _WaterColor.rgb * _Color.rgb;
    float ndl = max(dot(n, u_SunDir), 0.0);
    vec3 rgb = water * (0.55 + 0.45 * (u_Ambient + u_SunColor * ndl));
    vec3 view = normalize(u_CameraPos - v_World);
    float spec = pow(max(dot(reflect(-u_SunDir, n), view), 0.0), 48.0);
    rgb += u_SunColor * spec * 0.35;

    vec2 drift = v_World.xz * vec2(0.35, 0.18) + vec2(0.0, u_Time * 0.25);
    float streak = smoothstep(0.72, 0.8, noise(drift) * 0.7 + noise(drift * 2.3 + 7.0) * 0.3);
    float crest = smoothstep(0.55, 0.95, v_Crest / max(_FoamHeight, 0.001));
    float foam = max(streak * 0.8, crest);
    rgb = mix(rgb, _FoamColor.rgb, foam * _FoamColor.a);

    float edge = min(v_UV.x, 1.0 - v_UV.x);
    float wobble = 0.6 + 0.4 * noise(v_World.xz * 0.8 + u_Time * 0.5);
    float shore = _ShoreFoamWidth > 0.0 ? 1.0 - smoothstep(_ShoreFoamWidth * wobble * 0.5, _ShoreFoamWidth * wobble, edge) : 0.0;
    rgb = mix(rgb, _ShoreFoamColor.rgb, shore * _ShoreFoamColor.a);

    rgb = mix(u_FogColor, rgb, v_Fog);
    o_Color = vec4(rgb, _WaterColor.a * _Visibility);
}
)GLSL";

// The sky: a vertical gradient over a quad (uv.y 0 at the bottom), from the global colours.
const char* const kSkyVertex = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 3) in vec2 a_UV;
uniform mat4 u_Model;
uniform mat4 u_ViewProj;
out vec2 v_UV;
void main() {
    v_UV = a_UV;
    gl_Position = u_ViewProj * (u_Model * vec4(a_Position, 1.0));
}
)GLSL";

// Smoothstep eases the gradient at both ends: a v_UV.y of 0.25 gives t = 0.15625, while 0.5 stays
// 0.5. The alpha of the two global colours and of _Color is ignored and 1 is written, so the sky
// is opaque. No fog is applied, and the matching vertex source declares its own attributes and
// works without kWorldVertexCommon.
const char* const kSkyFragment = R"GLSL(
in vec2 v_UV;
uniform vec4 _backgroundTopColor;
uniform vec4 _backgroundBottomColor;
uniform vec4 _Color;
out vec4 o_Color;
void main() {
    float t = smoothstep(0.0, 1.0, clamp(v_UV.y, 0.0, 1.0));
    vec4 c = mix(_backgroundBottomColor, _backgroundTopColor, t) * _Color;
    o_Color = vec4(c.rgb, 1.0);
}
)GLSL";

// Particles arrive as camera-facing quads already placed in the world by the CPU.
const char* const kParticleVertex = R"GLSL(
out vec4 v_Color;
out vec2 v_UV;
out float v_Fog;
void main() {
    vec3 world = bendWorld((u_Model * vec4(a_Position, 1.0)).xyz);
    v_Color = a_Color;
    v_UV = a_UV;
    v_Fog = fogFactor(world);
    gl_Position = u_ViewProj * vec4(world, 1.0);
}
)GLSL";

// Particles get no lighting: the vertex colour, the tint and the texture are multiplied. Only the
// colour is mixed with the fog, so at v_Fog 0 a particle has the pure fog colour but keeps its
// shape through alpha, and a texel with zero alpha keeps zero alpha at any distance. _Visibility
// fades the whole particle by scaling that alpha.
const char* const kParticleFragment = R"GLSL(
in vec4 v_Color;
in vec2 v_UV;
in float v_Fog;
uniform sampler2D _MainTex;
uniform vec4 _Color;
uniform float _Visibility;
uniform vec3 u_FogColor;
out vec4 o_Color;
void main() {
    vec4 c = v_Color * _Color * texture(_MainTex, v_UV);
    o_Color = vec4(mix(u_FogColor, c.rgb, v_Fog), c.a * _Visibility);
}
)GLSL";

// The interface: window pixels (origin top-left) to clip space; font atlases mask with alpha.
const char* const kUIVertex = R"GLSL(
layout(location = 0) in vec3 a_Position;
layout(location = 2) in vec4 a_Color;
layout(location = 3) in vec2 a_UV;
uniform vec2 u_ScreenSize;
out vec4 v_Color;
out vec2 v_UV;
void main() {
    v_Color = a_Color;
    v_UV = a_UV;
    vec2 ndc = vec2(a_Position.x / u_ScreenSize.x * 2.0 - 1.0, 1.0 - a_Position.y / u_ScreenSize.y * 2.0);
    gl_Position = vec4(ndc, 0.0, 1.0);
}
)GLSL";

// u_AlphaOnly is a float used as a switch. Above 0.5 the texture's colour is replaced by white, so
// the vertex colour alone tints a glyph: a texel alpha of 0.5 under opaque red gives (1, 0, 0,
// 0.5). Otherwise the image keeps its colours, multiplied by the vertex colour. There is no
// _Visibility or _Color here, so fading or tinting an element has to go through its vertex
// colours.
const char* const kUIFragment = R"GLSL(
in vec4 v_Color;
in vec2 v_UV;
uniform sampler2D _MainTex;
uniform float u_AlphaOnly;
out vec4 o_Color;
void main() {
    vec4 t = texture(_MainTex, v_UV);
    t = u_AlphaOnly > 0.5 ? vec4(1.0, 1.0, 1.0, t.a) : t;
    o_Color = v_Color * t;
}
)GLSL";

}  // namespace eng::shaders
