/*
 * Draws frames with desktop OpenGL 3.3 or OpenGL ES 3, into the window or an offscreen picture
 * that can be read back. Create checks the context and its version; Execute then draws the camera
 * passes, the interface and the passes that lie over it, before it resolves, reads back and
 * presents. Impl keeps programs, meshes and textures between frames and uploads the latter two
 * again when their version changes. It also mirrors the GL state it sets, to skip repeated calls,
 * so ResetState has to run before a frame's first draw.
 */
#include "engine/render/GLRenderBackend.h"

#include <cmath>

#include <epoxy/gl.h>

#ifdef BOAT_LOAD_MEDIA_ON_NEED
#include "engine/core/LazyLibrary.h"

// libepoxy, the GL function loader, is mapped when the first GL backend is made: a headless run
// never loads it, nor resolves the thousands of entries it exports. Each GL call below reads
// epoxy's own pointer for its function, the one epoxy fills in on first use.
#define BOAT_GL_FUNCTIONS(X)            \
    X(glActiveTexture)                  \
    X(glAttachShader)                   \
    X(glBindBuffer)                     \
    X(glBindFramebuffer)                \
    X(glBindRenderbuffer)               \
    X(glBindTexture)                    \
    X(glBindVertexArray)                \
    X(glBlendFuncSeparate)              \
    X(glBlitFramebuffer)                \
    X(glBufferData)                     \
    X(glCheckFramebufferStatus)         \
    X(glClear)                          \
    X(glClearColor)                     \
    X(glClientWaitSync)                 \
    X(glCompileShader)                  \
    X(glCreateProgram)                  \
    X(glCreateShader)                   \
    X(glCullFace)                       \
    X(glDeleteBuffers)                  \
    X(glDeleteFramebuffers)             \
    X(glDeleteProgram)                  \
    X(glDeleteRenderbuffers)            \
    X(glDeleteShader)                   \
    X(glDeleteSync)                     \
    X(glDeleteTextures)                 \
    X(glDeleteVertexArrays)             \
    X(glDepthFunc)                      \
    X(glDepthMask)                      \
    X(glDisable)                        \
    X(glDrawElements)                   \
    X(glEnable)                         \
    X(glEnableVertexAttribArray)        \
    X(glFenceSync)                      \
    X(glFinish)                         \
    X(glFramebufferRenderbuffer)        \
    X(glFrontFace)                      \
    X(glGenBuffers)                     \
    X(glGenFramebuffers)                \
    X(glGenRenderbuffers)               \
    X(glGenTextures)                    \
    X(glGenVertexArrays)                \
    X(glGenerateMipmap)                 \
    X(glGetActiveUniform)               \
    X(glGetError)                       \
    X(glGetIntegerv)                    \
    X(glGetProgramInfoLog)              \
    X(glGetProgramiv)                   \
    X(glGetShaderInfoLog)               \
    X(glGetShaderiv)                    \
    X(glGetString)                      \
    X(glGetUniformLocation)             \
    X(glLinkProgram)                    \
    X(glPixelStorei)                    \
    X(glReadPixels)                     \
    X(glRenderbufferStorage)            \
    X(glRenderbufferStorageMultisample) \
    X(glScissor)                        \
    X(glShaderSource)                   \
    X(glTexImage2D)                     \
    X(glTexParameteri)                  \
    X(glUniform1f)                      \
    X(glUniform1i)                      \
    X(glUniform2f)                      \
    X(glUniform3f)                      \
    X(glUniform4f)                      \
    X(glUniformMatrix3fv)               \
    X(glUniformMatrix4fv)               \
    X(glUseProgram)                     \
    X(glVertexAttribPointer)            \
    X(glViewport)

namespace {

// Positions in kGlNames. This list and the names expand from the same macro in the same order, and
// the two entries after it are written by hand in both places, so they have to be changed
// together.
enum GlFunction : size_t {
// Pasting keeps the argument from being expanded first. The epoxy header defines each GL name as a
// macro, and an expanded name would no longer match the k_##name that BOAT_GL_POINTER forms.
#define BOAT_GL_INDEX(name) k_##name,
    BOAT_GL_FUNCTIONS(BOAT_GL_INDEX)
#undef BOAT_GL_INDEX
        k_epoxy_is_desktop_gl,
    k_epoxy_gl_version,
    kGlFunctionCount
};

// The entries from the macro name exported variables that hold function pointers; the last two
// name ordinary functions. That is why the two kinds are reached differently below.
constexpr const char* kGlNames[] = {
#define BOAT_GL_NAME(name) "epoxy_" #name,
    BOAT_GL_FUNCTIONS(BOAT_GL_NAME)
#undef BOAT_GL_NAME
        "epoxy_is_desktop_gl",
    "epoxy_gl_version",
};
// Catches an entry added to only one of the two lists. It compares the counts alone, so a swapped
// order would still compile.
static_assert(sizeof(kGlNames) / sizeof(kGlNames[0]) == kGlFunctionCount);

// Built on the first call and shared by all backends of the process. Create asks it for loaded()
// before anything here looks up a symbol.
const eng::LazyLibrary& Epoxy() {
    static const eng::LazyLibrary library("The GL loader", "libepoxy.so.0", kGlNames, kGlFunctionCount);
    return library;
}

// The library's variable that holds the function pointer (called only once it is loaded).
template <class Pointer>
Pointer& EpoxyPointer(size_t index) {
    // The symbol is the address of a pointer variable, hence the cast to a pointer to a pointer.
    // Returning a reference makes each call read the variable's present value, so the function
    // that epoxy stores there on first use is picked up by the next call.
    return *static_cast<Pointer*>(Epoxy().symbol(index));
}

}  // namespace

// Inside its own expansion a macro's name stands for the header's declaration, whose type it takes.
#define BOAT_GL_POINTER(variable, name) (EpoxyPointer<decltype(variable)>(k_##name))
// A call such as glActiveTexture becomes epoxy_glActiveTexture through the epoxy header and then a
// lookup through this define. A GL function newly used below needs an entry in BOAT_GL_FUNCTIONS
// and a define here; without them the name refers to the library's variable directly and the
// program must be linked against it.
#define epoxy_glActiveTexture BOAT_GL_POINTER(epoxy_glActiveTexture, glActiveTexture)
#define epoxy_glAttachShader BOAT_GL_POINTER(epoxy_glAttachShader, glAttachShader)
#define epoxy_glBindBuffer BOAT_GL_POINTER(epoxy_glBindBuffer, glBindBuffer)
#define epoxy_glBindFramebuffer BOAT_GL_POINTER(epoxy_glBindFramebuffer, glBindFramebuffer)
#define epoxy_glBindRenderbuffer BOAT_GL_POINTER(epoxy_glBindRenderbuffer, glBindRenderbuffer)
#define epoxy_glBindTexture BOAT_GL_POINTER(epoxy_glBindTexture, glBindTexture)
#define epoxy_glBindVertexArray BOAT_GL_POINTER(epoxy_glBindVertexArray, glBindVertexArray)
#define epoxy_glBlendFuncSeparate BOAT_GL_POINTER(epoxy_glBlendFuncSeparate, glBlendFuncSeparate)
#define epoxy_glBlitFramebuffer BOAT_GL_POINTER(epoxy_glBlitFramebuffer, glBlitFramebuffer)
#define epoxy_glBufferData BOAT_GL_POINTER(epoxy_glBufferData, glBufferData)
#define epoxy_glCheckFramebufferStatus BOAT_GL_POINTER(epoxy_glCheckFramebufferStatus, glCheckFramebufferStatus)
#define epoxy_glClear BOAT_GL_POINTER(epoxy_glClear, glClear)
#define epoxy_glClearColor BOAT_GL_POINTER(epoxy_glClearColor, glClearColor)
#define epoxy_glClientWaitSync BOAT_GL_POINTER(epoxy_glClientWaitSync, glClientWaitSync)
#define epoxy_glCompileShader BOAT_GL_POINTER(epoxy_glCompileShader, glCompileShader)
#define epoxy_glCreateProgram BOAT_GL_POINTER(epoxy_glCreateProgram, glCreateProgram)
#define epoxy_glCreateShader BOAT_GL_POINTER(epoxy_glCreateShader, glCreateShader)
#define epoxy_glCullFace BOAT_GL_POINTER(epoxy_glCullFace, glCullFace)
#define epoxy_glDeleteBuffers BOAT_GL_POINTER(epoxy_glDeleteBuffers, glDeleteBuffers)
#define epoxy_glDeleteFramebuffers BOAT_GL_POINTER(epoxy_glDeleteFramebuffers, glDeleteFramebuffers)
#define epoxy_glDeleteProgram BOAT_GL_POINTER(epoxy_glDeleteProgram, glDeleteProgram)
#define epoxy_glDeleteRenderbuffers BOAT_GL_POINTER(epoxy_glDeleteRenderbuffers, glDeleteRenderbuffers)
#define epoxy_glDeleteShader BOAT_GL_POINTER(epoxy_glDeleteShader, glDeleteShader)
#define epoxy_glDeleteSync BOAT_GL_POINTER(epoxy_glDeleteSync, glDeleteSync)
#define epoxy_glDeleteTextures BOAT_GL_POINTER(epoxy_glDeleteTextures, glDeleteTextures)
#define epoxy_glDeleteVertexArrays BOAT_GL_POINTER(epoxy_glDeleteVertexArrays, glDeleteVertexArrays)
#define epoxy_glDepthFunc BOAT_GL_POINTER(epoxy_glDepthFunc, glDepthFunc)
#define epoxy_glDepthMask BOAT_GL_POINTER(epoxy_glDepthMask, glDepthMask)
#define epoxy_glDisable BOAT_GL_POINTER(epoxy_glDisable, glDisable)
#define epoxy_glDrawElements BOAT_GL_POINTER(epoxy_glDrawElements, glDrawElements)
#define epoxy_glEnable BOAT_GL_POINTER(epoxy_glEnable, glEnable)
#define epoxy_glEnableVertexAttribArray BOAT_GL_POINTER(epoxy_glEnableVertexAttribArray, glEnableVertexAttribArray)
#define epoxy_glFenceSync BOAT_GL_POINTER(epoxy_glFenceSync, glFenceSync)
#define epoxy_glFinish BOAT_GL_POINTER(epoxy_glFinish, glFinish)
#define epoxy_glFramebufferRenderbuffer BOAT_GL_POINTER(epoxy_glFramebufferRenderbuffer, glFramebufferRenderbuffer)
#define epoxy_glFrontFace BOAT_GL_POINTER(epoxy_glFrontFace, glFrontFace)
#define epoxy_glGenBuffers BOAT_GL_POINTER(epoxy_glGenBuffers, glGenBuffers)
#define epoxy_glGenFramebuffers BOAT_GL_POINTER(epoxy_glGenFramebuffers, glGenFramebuffers)
#define epoxy_glGenRenderbuffers BOAT_GL_POINTER(epoxy_glGenRenderbuffers, glGenRenderbuffers)
#define epoxy_glGenTextures BOAT_GL_POINTER(epoxy_glGenTextures, glGenTextures)
#define epoxy_glGenVertexArrays BOAT_GL_POINTER(epoxy_glGenVertexArrays, glGenVertexArrays)
#define epoxy_glGenerateMipmap BOAT_GL_POINTER(epoxy_glGenerateMipmap, glGenerateMipmap)
#define epoxy_glGetActiveUniform BOAT_GL_POINTER(epoxy_glGetActiveUniform, glGetActiveUniform)
#define epoxy_glGetError BOAT_GL_POINTER(epoxy_glGetError, glGetError)
#define epoxy_glGetIntegerv BOAT_GL_POINTER(epoxy_glGetIntegerv, glGetIntegerv)
#define epoxy_glGetProgramInfoLog BOAT_GL_POINTER(epoxy_glGetProgramInfoLog, glGetProgramInfoLog)
#define epoxy_glGetProgramiv BOAT_GL_POINTER(epoxy_glGetProgramiv, glGetProgramiv)
#define epoxy_glGetShaderInfoLog BOAT_GL_POINTER(epoxy_glGetShaderInfoLog, glGetShaderInfoLog)
#define epoxy_glGetShaderiv BOAT_GL_POINTER(epoxy_glGetShaderiv, glGetShaderiv)
#define epoxy_glGetString BOAT_GL_POINTER(epoxy_glGetString, glGetString)
#define epoxy_glGetUniformLocation BOAT_GL_POINTER(epoxy_glGetUniformLocation, glGetUniformLocation)
#define epoxy_glLinkProgram BOAT_GL_POINTER(epoxy_glLinkProgram, glLinkProgram)
#define epoxy_glPixelStorei BOAT_GL_POINTER(epoxy_glPixelStorei, glPixelStorei)
#define epoxy_glReadPixels BOAT_GL_POINTER(epoxy_glReadPixels, glReadPixels)
#define epoxy_glRenderbufferStorage BOAT_GL_POINTER(epoxy_glRenderbufferStorage, glRenderbufferStorage)
#define epoxy_glRenderbufferStorageMultisample \
    BOAT_GL_POINTER(epoxy_glRenderbufferStorageMultisample, glRenderbufferStorageMultisample)
#define epoxy_glScissor BOAT_GL_POINTER(epoxy_glScissor, glScissor)
#define epoxy_glShaderSource BOAT_GL_POINTER(epoxy_glShaderSource, glShaderSource)
#define epoxy_glTexImage2D BOAT_GL_POINTER(epoxy_glTexImage2D, glTexImage2D)
#define epoxy_glTexParameteri BOAT_GL_POINTER(epoxy_glTexParameteri, glTexParameteri)
#define epoxy_glUniform1f BOAT_GL_POINTER(epoxy_glUniform1f, glUniform1f)
#define epoxy_glUniform1i BOAT_GL_POINTER(epoxy_glUniform1i, glUniform1i)
#define epoxy_glUniform2f BOAT_GL_POINTER(epoxy_glUniform2f, glUniform2f)
#define epoxy_glUniform3f BOAT_GL_POINTER(epoxy_glUniform3f, glUniform3f)
#define epoxy_glUniform4f BOAT_GL_POINTER(epoxy_glUniform4f, glUniform4f)
#define epoxy_glUniformMatrix3fv BOAT_GL_POINTER(epoxy_glUniformMatrix3fv, glUniformMatrix3fv)
#define epoxy_glUniformMatrix4fv BOAT_GL_POINTER(epoxy_glUniformMatrix4fv, glUniformMatrix4fv)
#define epoxy_glUseProgram BOAT_GL_POINTER(epoxy_glUseProgram, glUseProgram)
#define epoxy_glVertexAttribPointer BOAT_GL_POINTER(epoxy_glVertexAttribPointer, glVertexAttribPointer)
#define epoxy_glViewport BOAT_GL_POINTER(epoxy_glViewport, glViewport)
// This symbol is the function itself and not a variable holding its address, so it is cast without
// the extra dereference.
#define epoxy_is_desktop_gl (reinterpret_cast<decltype(&epoxy_is_desktop_gl)>(Epoxy().symbol(k_epoxy_is_desktop_gl)))
#define epoxy_gl_version (reinterpret_cast<decltype(&epoxy_gl_version)>(Epoxy().symbol(k_epoxy_gl_version)))
#endif

#include <algorithm>
#include <cstring>
#include <deque>
#include <unordered_map>

#include "engine/log/Log.h"
#include "engine/platform/Window.h"
#include "engine/render/Camera.h"
#include "engine/render/Shader.h"

namespace eng {

namespace {

// Uniforms the backend fills from the frame, the pass, the draw item or the interface batch. None
// marks those that take their value from a material property.
enum class Builtin {
    None,
    Model,
    NormalMatrix,
    ViewProj,
    CameraPos,
    CameraAhead,
    Fog,
    FogColor,
    SunDir,
    SunColor,
    Ambient,
    Time,
    ScreenSize,
    AlphaOnly
};

// The match is exact and case-sensitive. A name missing from the table gives None, and Build then
// registers it as a property id, so a misspelt builtin silently becomes a material property.
Builtin builtinByName(const std::string& n) {
    static const std::unordered_map<std::string, Builtin> table = {{"u_Model", Builtin::Model},
                                                                   {"u_NormalMatrix", Builtin::NormalMatrix},
                                                                   {"u_ViewProj", Builtin::ViewProj},
                                                                   {"u_CameraPos", Builtin::CameraPos},
                                                                   {"u_CameraAhead", Builtin::CameraAhead},
                                                                   {"u_Fog", Builtin::Fog},
                                                                   {"u_FogColor", Builtin::FogColor},
                                                                   {"u_SunDir", Builtin::SunDir},
                                                                   {"u_SunColor", Builtin::SunColor},
                                                                   {"u_Ambient", Builtin::Ambient},
                                                                   {"u_Time", Builtin::Time},
                                                                   {"u_ScreenSize", Builtin::ScreenSize},
                                                                   {"u_AlphaOnly", Builtin::AlphaOnly}};
    auto it = table.find(n);
    return it == table.end() ? Builtin::None : it->second;
}

// One active uniform of a linked program. prop is set only when builtin is None, and unit only for
// 2D samplers.
struct Uniform {
    GLint location = -1;
    GLenum type = 0;
    Builtin builtin = Builtin::None;
    PropertyId prop = -1;
    int unit = -1;
};

// A linked program with a record of what was last sent to it. GL stores uniform values in the
// program, so the record stays true while other programs are in use.
struct Program {
    GLuint id = 0;
    // Failed builds are kept in the cache as well, so a broken shader is compiled and reported
    // once and not at each draw.
    bool failed = false;
    std::vector<Uniform> uniforms;
    GLint model = -1, normal = -1, alphaOnly = -1, screenSize = -1;
    // Matches no real pass: Impl's counter starts at 0 and only goes up, so a new program receives
    // its pass uniforms at first use.
    long passSerial = -1;
    // Only compared with the address of the material being drawn, never followed.
    const Material* material = nullptr;
    uint64_t materialVersion = 0, globalsVersion = 0;
};

// GL copy of one mesh. The weak owner does not keep the mesh alive; once it has expired, Collect
// may free the buffers, and a new mesh that happens to get the same address is not mistaken for
// the old one.
struct GpuMesh {
    std::weak_ptr<MeshData> owner;
    uint64_t version = 0;
    GLuint vao = 0, vbo = 0, ibo = 0;
    uint32_t indexCount = 0;
    // Selects the buffer usage hint in Upload and limits its error message to the first upload.
    int uploads = 0;
};

// GL copy of one texture, tied to its owner in the same way as GpuMesh. An id of 0 means there is
// no GL object, either because nothing was uploaded yet or because the pixels did not fit the
// size.
struct GpuTexture {
    std::weak_ptr<Texture> owner;
    uint64_t version = 0;
    GLuint id = 0;
};

// Must agree with the attribute offsets and the fill loop in Upload; there are 48 bytes from one
// vertex to the next.
constexpr int kStride = 12;  // floats per vertex: position 3, normal 3, colour 4, uv 2

}  // namespace

// Holds the GL objects and the state mirror for one context. Its methods expect that context to be
// current, which the public methods of the backend see to.
struct GLRenderBackend::Impl {
    bool gles = false;
    // GetProgram and GetMesh hand out pointers into these maps. They survive later insertions
    // because unordered_map does not move its elements when it grows; only erasing an entry ends
    // them.
    std::unordered_map<uint64_t, Program> programs;
    std::unordered_map<const MeshData*, GpuMesh> meshes;
    std::unordered_map<const Texture*, GpuTexture> textures;
    GLuint white = 0;
    GLuint fbo = 0, fboColor = 0, fboDepth = 0;
    int fboW = 0, fboH = 0;
    // Offscreen pictures are drawn multisampled into msFbo and resolved into fbo.
    GLuint msFbo = 0, msColor = 0, msDepth = 0;
    // wantedSamples is the request, and 0 or 1 turns multisampling off. msSamples is what was
    // obtained for the present picture, with 0 when there is none.
    int wantedSamples = 4, msSamples = 0;
    // Stops further attempts after a refusal, which would otherwise repeat at each change of size;
    // SetOffscreenSamples clears it.
    bool msFailed = false;
    GLuint uiVao = 0, uiVbo = 0, uiIbo = 0;
    std::vector<float> uiVerts;
    std::vector<uint32_t> uiIdx;
    // Kept between uploads so that their memory is reused; the contents mean nothing once Upload
    // returns.
    std::vector<float> scratch;
    std::vector<uint32_t> scratchIdx;
    // Goes up at each DrawPass and BeginUI. A program whose own serial differs has yet to receive
    // the uniforms of the present pass.
    long passSerial = 0;
    long frames = 0;
    std::deque<GLsync> inFlight;  // fences of presented frames the GPU may not have finished
    int errorsLogged = 0;
    // -1 stands for unknown and equals no real value, so the next setter issues its GL call
    // whatever the context holds.
    int blend = -1, depthTest = -1, depthWrite = -1, cull = -1;
    // The program last bound by DrawPass or BeginUI. Null forces the next draw to bind its own.
    const Program* current = nullptr;
    const Material* currentMaterial = nullptr;

    // Put before both stages. GLSL wants #version ahead of everything else, so the shader bodies
    // must not bring their own, and ES has no default float precision in fragment shaders, so it
    // is stated here.
    std::string header() const {
        return gles ? "#version 300 es\nprecision highp float;\nprecision highp int;\n" : "#version 330 core\n";
    }

    // --- state
    void SetBlend(int mode) {
        // Mode 0 is opaque, 1 is ordinary transparency and 2 adds light.
        if (mode == blend) return;
        blend = mode;
        if (mode == 0) {
            glDisable(GL_BLEND);
            return;
        }
        glEnable(GL_BLEND);
        // Additive drawing leaves the target's alpha as it was. A source of 0.8 with alpha 0.5
        // over 0.3 gives 0.4 + 0.3 = 0.7, where ordinary transparency gives 0.4 + 0.15 = 0.55.
        if (mode == 2) glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE, GL_ZERO, GL_ONE);
        else glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    }
    // The two switches are mirrored separately. GL writes no depth from draws while the test is
    // off, even with the mask on, but a clear obeys the mask alone.
    void SetDepth(bool test, bool write) {
        if (depthTest != static_cast<int>(test)) {
            depthTest = test;
            if (test) glEnable(GL_DEPTH_TEST);
            else glDisable(GL_DEPTH_TEST);
        }
        if (depthWrite != static_cast<int>(write)) {
            depthWrite = write;
            glDepthMask(write ? GL_TRUE : GL_FALSE);
        }
    }
    // The mode names the side that is dropped. Which side counts as front is decided by the
    // winding set in ResetState.
    void SetCull(CullMode mode) {
        int m = static_cast<int>(mode);
        if (m == cull) return;
        cull = m;
        if (mode == CullMode::Off) {
            glDisable(GL_CULL_FACE);
            return;
        }
        glEnable(GL_CULL_FACE);
        glCullFace(mode == CullMode::Back ? GL_BACK : GL_FRONT);
    }
    // Forgets the mirrored state, since the context may have been changed between frames. Skipping
    // this could make a setter leave out a call that is needed. Winding and depth function are not
    // mirrored because nothing else here changes them.
    void ResetState() {
        blend = depthTest = depthWrite = cull = -1;
        current = nullptr;
        currentMaterial = nullptr;
        glFrontFace(GL_CW);  // our meshes wind clockwise seen from the front
        // Less-or-equal lets a surface drawn a second time at the same depth pass, and also a
        // fragment that lies exactly at the cleared depth of 1.
        glDepthFunc(GL_LEQUAL);
    }

    // --- shaders
    GLuint CompileStage(GLenum stage, const std::string& body, std::string& log) {
        // The caller owns the returned shader object. On failure the object is deleted, the
        // driver's message is appended to log and 0 is returned.
        GLuint s = glCreateShader(stage);
        std::string src = header() + body;
        // Points into src, which has to live until glShaderSource has copied the text.
        const char* p = src.c_str();
        glShaderSource(s, 1, &p, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            // Filled with zeros and offered one byte short, so the text is terminated in any case;
            // a longer message is cut.
            char buf[2048] = {0};
            glGetShaderInfoLog(s, sizeof buf - 1, nullptr, buf);
            log += std::string(stage == GL_VERTEX_SHADER ? "vertex: " : "fragment: ") + buf;
            glDeleteShader(s);
            return 0;
        }
        return s;
    }

    // Compiles, links and lists the uniforms without touching the cache: GetProgram stores the
    // result, while CompileShader throws it away. When linking succeeds the new program is left
    // bound.
    Program Build(const Shader& shader, std::string& log) {
        Program p;
        GLuint vs = CompileStage(GL_VERTEX_SHADER, shader.vertexSource(), log);
        GLuint fs = CompileStage(GL_FRAGMENT_SHADER, shader.fragmentSource(), log);
        // Checked only after both stages were compiled, so the log can report errors from both at
        // once.
        if (!vs || !fs) {
            if (vs) glDeleteShader(vs);
            if (fs) glDeleteShader(fs);
            p.failed = true;
            return p;
        }
        p.id = glCreateProgram();
        glAttachShader(p.id, vs);
        glAttachShader(p.id, fs);
        glLinkProgram(p.id);
        // A shader attached to a program is only marked for deletion here and goes when the
        // program does, so this is correct both before and after a failed link.
        glDeleteShader(vs);
        glDeleteShader(fs);
        GLint ok = 0;
        glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
        if (!ok) {
            char buf[2048] = {0};
            glGetProgramInfoLog(p.id, sizeof buf - 1, nullptr, buf);
            log += std::string("link: ") + buf;
            glDeleteProgram(p.id);
            p.id = 0;
            p.failed = true;
            return p;
        }
        // glUniform1i writes to the program in use, so it must be bound before the samplers below
        // get their units. The mirror is cleared with it because the binding no longer matches
        // what was last drawn.
        glUseProgram(p.id);
        current = nullptr;
        GLint count = 0;
        glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
        int unit = 0;
        // GL lists only uniforms the linked shader really uses, so one that was optimised away
        // costs nothing at draw time.
        for (GLint i = 0; i < count; ++i) {
            char name[256] = {0};
            GLint size = 0;
            GLenum type = 0;
            glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof name - 1, nullptr, &size, &type, name);
            std::string n = name;
            // Arrays are reported with their first index, such as "u_Name[0]". Cutting at the
            // bracket lets the plain name match the builtin table and the property ids.
            if (auto br = n.find('['); br != std::string::npos) n.resize(br);
            Uniform u;
            u.location = glGetUniformLocation(p.id, n.c_str());
            u.type = type;
            u.builtin = builtinByName(n);
            if (u.builtin == Builtin::None) u.prop = Shader::PropertyToID(n);
            if (type == GL_SAMPLER_2D) {
                // Units are handed out in listing order: the first 2D sampler gets 0, the next 1.
                // The number stays in the program, so it is sent once here and drawing only has to
                // bind textures to the same units.
                u.unit = unit++;
                glUniform1i(u.location, u.unit);
            }
            // These change per draw item or interface batch, so their locations are kept within
            // direct reach instead of being searched for in the list. A location of -1 means the
            // shader has no such uniform.
            if (u.builtin == Builtin::Model) p.model = u.location;
            if (u.builtin == Builtin::NormalMatrix) p.normal = u.location;
            if (u.builtin == Builtin::AlphaOnly) p.alphaOnly = u.location;
            if (u.builtin == Builtin::ScreenSize) p.screenSize = u.location;
            p.uniforms.push_back(u);
        }
        return p;
    }

    // Returns the cached program, building it on first use, or null for a shader that failed now
    // or earlier. The uid alone is the key, so sources that change need a new uid to be compiled.
    Program* GetProgram(const Shader& shader) {
        auto it = programs.find(shader.uid());
        if (it != programs.end()) return it->second.failed ? nullptr : &it->second;
        std::string log;
        Program p = Build(shader, log);
        if (p.failed) Log::Error("Shader '" + shader.name() + "' does not compile: " + log);
        // Stored even when the build failed; the flag in the slot is what prevents another
        // attempt.
        auto& slot = programs[shader.uid()];
        slot = std::move(p);
        return slot.failed ? nullptr : &slot;
    }

    // --- textures
    GLuint MakeWhite() {
        // A single opaque white pixel, used wherever a texture is absent: sampling it gives 1 in
        // all channels, so a shader that multiplies by its texture keeps the other colour.
        GLuint t = 0;
        glGenTextures(1, &t);
        glBindTexture(GL_TEXTURE_2D, t);
        const uint8_t px[4] = {255, 255, 255, 255};
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, px);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        return t;
    }

    GLuint GetTexture(const TexturePtr& tex) {
        if (!tex) return white;
        // Inserts an empty entry for a texture not seen before. Its unset owner counts as expired,
        // so the entry is stale and goes on to be uploaded.
        GpuTexture& g = textures[tex.get()];
        // An expired owner means another texture now lives at this address, a different version
        // means changed pixels, and id 0 means no GL object exists.
        bool stale = g.owner.expired() || g.version != tex->version || !g.id;
        if (!stale) return g.id;
        tex->EnsurePixels();
        // Four bytes per pixel, so 64x32 needs 8192. Negative sizes are raised to 0 before the
        // cast, which would otherwise turn them into huge numbers.
        size_t need = static_cast<size_t>(std::max(tex->width, 0)) * static_cast<size_t>(std::max(tex->height, 0)) * 4;
        if (tex->width <= 0 || tex->height <= 0 || tex->pixels.size() != need) {
            // Has to come before owner and version are updated below. An entry with id 0 stays
            // stale and returns here at each use, and this comparison keeps the message to once
            // per version.
            if (g.version != tex->version || g.owner.expired())
                Log::Error("Texture '" + tex->name + "' has " + std::to_string(tex->pixels.size()) + " bytes for " +
                           std::to_string(tex->width) + "x" + std::to_string(tex->height) + "; drawn white");
            g.owner = tex;
            g.version = tex->version;
            // Drops the earlier picture as well, so a texture that turned bad shows white and not
            // its old contents.
            if (g.id) glDeleteTextures(1, &g.id);
            g.id = 0;
            return white;
        }
        // A changed texture keeps its GL name. glTexImage2D replaces the storage, so the new
        // version may have another size.
        if (!g.id) glGenTextures(1, &g.id);
        g.owner = tex;
        g.version = tex->version;
        // Binds on whichever unit is active. SetMaterialUniforms and DrawUI select theirs before
        // calling, so an upload in between does not disturb the textures on other units.
        glBindTexture(GL_TEXTURE_2D, g.id);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, tex->width, tex->height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                     tex->pixels.data());
        GLint mag = tex->linearFilter ? GL_LINEAR : GL_NEAREST;
        // Mipmaps affect only the shrinking filter, as GL has no mipmap modes for enlarging.
        GLint min = tex->mipmaps ? (tex->linearFilter ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_NEAREST) : mag;
        // The smaller levels are computed from level 0, so this has to follow the upload above.
        if (tex->mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
        GLint wrap = tex->repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
        return g.id;
    }

    // --- meshes
    GpuMesh* GetMesh(const MeshPtr& mesh) {
        // Null means there is nothing to draw: no mesh, or one without a usable triangle.
        if (!mesh) return nullptr;
        GpuMesh& g = meshes[mesh.get()];
        // Empty meshes are cached too, so one that has not changed returns null here without
        // another upload.
        if (!g.owner.expired() && g.version == mesh->version && g.vao) return g.indexCount ? &g : nullptr;
        g.owner = mesh;
        g.version = mesh->version;
        Upload(*mesh, g);
        return g.indexCount ? &g : nullptr;
    }

    void Upload(const MeshData& m, GpuMesh& g) {
        // Done once per mesh. The vertex array object remembers the attribute layout and the index
        // buffer, so later uploads and draws only bind it again.
        if (!g.vao) {
            glGenVertexArrays(1, &g.vao);
            glGenBuffers(1, &g.vbo);
            glGenBuffers(1, &g.ibo);
            glBindVertexArray(g.vao);
            // Must be bound before the glVertexAttribPointer calls, which record the buffer bound
            // at that moment.
            glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.ibo);
            const GLsizei stride = kStride * sizeof(float);
            glEnableVertexAttribArray(0);
            // The offsets follow from kStride's layout: position at byte 0, normal at 12, colour
            // at 24 and uv at 40.
            glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(1);
            glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(3 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(6 * sizeof(float)));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(10 * sizeof(float)));
        } else {
            // Brings back this mesh's own index buffer. Without it the index upload below would
            // overwrite the buffer of whichever vertex array was bound last.
            glBindVertexArray(g.vao);
        }
        ++g.uploads;
        size_t n = m.positions.size();
        // An array counts only if it matches the positions in length; otherwise all vertices get
        // the default, which is an upward normal, white or uv 0. With 100 positions and 99 normals
        // none of the normals are used.
        bool hasN = m.normals.size() == n, hasC = m.colors.size() == n, hasUV = m.uv.size() == n;
        scratch.resize(n * kStride);
        for (size_t i = 0; i < n; ++i) {
            float* v = &scratch[i * kStride];
            const Vector3& p = m.positions[i];
            Vector3 nn = hasN ? m.normals[i] : Vector3(0.0f, 1.0f, 0.0f);
            Vector4 c = hasC ? m.colors[i] : Vector4(1.0f);
            Vector2 t = hasUV ? m.uv[i] : Vector2(0.0f);
            v[0] = p.x, v[1] = p.y, v[2] = p.z;
            v[3] = nn.x, v[4] = nn.y, v[5] = nn.z;
            v[6] = c.x, v[7] = c.y, v[8] = c.z, v[9] = c.w;
            v[10] = t.x, v[11] = t.y;
        }
        // Triangles pointing past the vertices would read garbage on some drivers: leave them out.
        const std::vector<uint32_t>* idx = &m.indices;
        // Rounds down to whole triangles. 10 indices give 9, and the difference alone marks the
        // list as bad.
        size_t whole = m.indices.size() / 3 * 3;
        bool bad = whole != m.indices.size();
        // Stops at the first index out of range. A good list is uploaded straight from the mesh
        // without being copied.
        for (size_t i = 0; i < whole && !bad; ++i) bad = m.indices[i] >= n;
        if (bad) {
            scratchIdx.clear();
            // Adding to i instead of subtracting from the unsigned size avoids a wrap when there
            // are fewer than three indices. With 10 indices i takes 0, 3 and 6, and the last index
            // is dropped.
            for (size_t i = 0; i + 2 < m.indices.size(); i += 3)
                if (m.indices[i] < n && m.indices[i + 1] < n && m.indices[i + 2] < n)
                    scratchIdx.insert(scratchIdx.end(), {m.indices[i], m.indices[i + 1], m.indices[i + 2]});
            // Reported on the first upload only, so a mesh that changes each frame does not fill
            // the log.
            if (g.uploads == 1)
                Log::Error("Mesh '" + m.name + "' has indices past its vertices; those triangles are skipped");
            idx = &scratchIdx;
        }
        // From the third upload on, the mesh is taken to be one that keeps changing. This is a
        // hint to the driver and does not affect what is drawn.
        GLenum usage = g.uploads > 2 ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW;
        // Unlike the index buffer, this binding is not restored by the vertex array, so it is set
        // explicitly before the data is sent.
        glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(scratch.size() * sizeof(float)), scratch.data(), usage);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(idx->size() * sizeof(uint32_t)), idx->data(),
                     usage);
        // Counted after bad triangles were removed. DrawPass checks item ranges against this
        // number and not against the mesh's own list.
        g.indexCount = static_cast<uint32_t>(idx->size());
    }

    // Frees the GL copies of meshes and textures whose owners are gone. Execute calls it now and
    // then; until it does, GetMesh and GetTexture recognise dead entries by their expired owner.
    // Programs are not swept and stay until Release.
    void Collect() {
        for (auto it = meshes.begin(); it != meshes.end();) {
            if (it->second.owner.expired()) {
                GpuMesh& g = it->second;
                glDeleteVertexArrays(1, &g.vao);
                glDeleteBuffers(1, &g.vbo);
                glDeleteBuffers(1, &g.ibo);
                // erase returns the next entry, since stepping on from an erased one is not
                // allowed.
                it = meshes.erase(it);
            } else {
                ++it;
            }
        }
        for (auto it = textures.begin(); it != textures.end();) {
            if (it->second.owner.expired()) {
                if (it->second.id) glDeleteTextures(1, &it->second.id);
                it = textures.erase(it);
            } else {
                ++it;
            }
        }
    }

    // --- uniforms
    void SetPassUniforms(Program& p, const FrameData& f, const CameraPass* pass) {
        // Sends the pass values once per program and pass, however many items use it. The program
        // has to be in use already, because glUniform calls write to the bound one.
        if (p.passSerial == passSerial) return;
        p.passSerial = passSerial;
        for (const Uniform& u : p.uniforms) {
            switch (u.builtin) {
                case Builtin::ViewProj:
                    // pass is null while the interface is drawn, so camera uniforms keep what they
                    // had. GL_FALSE fits because glm stores matrices by column, as GL expects.
                    if (pass) glUniformMatrix4fv(u.location, 1, GL_FALSE, &pass->viewProjection[0][0]);
                    break;
                case Builtin::CameraPos:
                    if (pass) glUniform3f(u.location, pass->position.x, pass->position.y, pass->position.z);
                    break;
                case Builtin::CameraAhead:
                    if (pass) glUniform2f(u.location, pass->ahead.x, pass->ahead.y);
                    break;
                case Builtin::Fog:
                    if (pass) glUniform4f(u.location, pass->fog.x, pass->fog.y, pass->fog.z, pass->fog.w);
                    break;
                case Builtin::FogColor: glUniform3f(u.location, f.fogColor.r, f.fogColor.g, f.fogColor.b); break;
                case Builtin::SunDir: {
                    // A pass with its own light overrides the frame's sun, and the same test
                    // governs sun colour and ambient below. A null pass falls back to the frame's
                    // values.
                    const Vector3& v = pass && pass->ownLight ? pass->sunDirection : f.sunDirection;
                    glUniform3f(u.location, v.x, v.y, v.z);
                    break;
                }
                case Builtin::SunColor: {
                    const Vector3& v = pass && pass->ownLight ? pass->sunColor : f.sunColor;
                    glUniform3f(u.location, v.x, v.y, v.z);
                    break;
                }
                case Builtin::Ambient: {
                    const Vector3& v = pass && pass->ownLight ? pass->ambient : f.ambient;
                    glUniform3f(u.location, v.x, v.y, v.z);
                    break;
                }
                case Builtin::Time: glUniform1f(u.location, f.time); break;
                case Builtin::ScreenSize:
                    // The interface's size, which may differ from the target's. It is at least 1,
                    // so a shader can divide by it.
                    glUniform2f(u.location, static_cast<float>(std::max(f.uiWidth, 1)),
                                static_cast<float>(std::max(f.uiHeight, 1)));
                    break;
                default: break;
            }
        }
    }

    void SetMaterialUniforms(Program& p, const Material& m, bool bindTextures) {
        // Values and textures follow different rules. Values live in the program and are sent only
        // when the material, its version or the globals changed; texture bindings belong to the
        // context, so they are renewed whenever the caller says that the program or material was
        // switched.
        uint64_t gv = Shader::globalsVersion();
        bool stale = p.material != &m || p.materialVersion != m.version() || p.globalsVersion != gv;
        if (!stale && !bindTextures) return;
        const Shader& shader = *m.shader();
        for (const Uniform& u : p.uniforms) {
            if (u.builtin != Builtin::None) continue;
            if (u.type == GL_SAMPLER_2D) {
                // The material's entry comes first, then the global one, then white. An entry that
                // holds a null texture still counts as found, so it draws white and hides the
                // global.
                const TexturePtr* t = m.FindTexture(u.prop);
                if (!t) t = Shader::FindGlobalTexture(u.prop);
                glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(u.unit));
                glBindTexture(GL_TEXTURE_2D, t ? GetTexture(*t) : white);
                continue;
            }
            if (!stale) continue;
            // A global value ranks above the shader's own default, so the default applies only
            // while neither the material nor a global sets the property; failing all three, zeros
            // are sent.
            const Vector4* v = m.FindValue(u.prop);
            if (!v) v = Shader::FindGlobal(u.prop);
            if (!v) v = shader.FindDefault(u.prop);
            Vector4 val = v ? *v : Vector4(0.0f);
            // Properties are stored as four floats and narrower types take the leading ones. An
            // int drops its fraction, so 2.9 becomes 2, and types not listed are left untouched.
            switch (u.type) {
                case GL_FLOAT: glUniform1f(u.location, val.x); break;
                case GL_FLOAT_VEC2: glUniform2f(u.location, val.x, val.y); break;
                case GL_FLOAT_VEC3: glUniform3f(u.location, val.x, val.y, val.z); break;
                case GL_FLOAT_VEC4: glUniform4f(u.location, val.x, val.y, val.z, val.w); break;
                case GL_INT: glUniform1i(u.location, static_cast<GLint>(val.x)); break;
                default: break;
            }
        }
        // Leaves unit 0 active whichever samplers were bound.
        glActiveTexture(GL_TEXTURE0);
        p.material = &m;
        p.materialVersion = m.version();
        p.globalsVersion = gv;
    }

    // --- passes
    void DrawPass(const FrameData& f, const CameraPass& pass) {
        // Makes the first use of each program in this pass send the camera and light values again.
        ++passSerial;
        const int* vp = pass.viewport;
        glViewport(vp[0], vp[1], vp[2], vp[3]);
        // glClear ignores the viewport but respects the scissor, so without it a camera with a
        // small rect would wipe the whole target.
        glEnable(GL_SCISSOR_TEST);
        glScissor(pass.scissor[0], pass.scissor[1], pass.scissor[2], pass.scissor[3]);
        GLbitfield clear = 0;
        if (pass.clearColor) {
            // Alpha is cleared to 1 whatever the pass's colour says, which keeps the picture
            // opaque.
            glClearColor(pass.clear.r, pass.clear.g, pass.clear.b, 1.0f);
            clear |= GL_COLOR_BUFFER_BIT;
        }
        if (pass.clearDepth) {
            // A clear leaves depth alone while the mask is off, and the last item drawn before may
            // have turned it off. The depth test is passed on as it stands.
            SetDepth(depthTest == 1, true);
            clear |= GL_DEPTH_BUFFER_BIT;
        }
        if (clear) glClear(clear);

        for (const DrawItem& it : pass.items) {
            const Material& m = *it.material;
            const Shader& s = *m.shader();
            Program* p = GetProgram(s);
            // A broken shader or an empty mesh costs only this item; the rest of the pass is still
            // drawn.
            if (!p) continue;
            GpuMesh* mesh = GetMesh(*it.mesh);
            if (!mesh) continue;
            // Added in 64 bits so that a large start cannot wrap round and pass: 4294967295 + 3
            // would be 2 in 32 bits.
            if (static_cast<uint64_t>(it.firstIndex) + it.indexCount > mesh->indexCount || it.indexCount == 0) continue;
            bool switched = p != current;
            if (switched) {
                glUseProgram(p->id);
                current = p;
            }
            SetPassUniforms(*p, f, &pass);
            // Neighbouring items that share program and material skip the texture binding, so the
            // order of the list decides how much is saved.
            bool newMaterial = switched || currentMaterial != &m;
            SetMaterialUniforms(*p, m, newMaterial);
            currentMaterial = &m;
            if (p->model >= 0) glUniformMatrix4fv(p->model, 1, GL_FALSE, &it.model[0][0]);
            if (p->normal >= 0) {
                // The inverse transpose written with cross products: a model flattened to nothing
                // along one axis (a wrecked hull that gave way to its debris) divides by no zero.
                const glm::mat3 m3(it.model);
                // The cross products give the inverse transpose times the determinant. For a scale
                // of (2, 1, 1) they give (1, 2, 2) on the diagonal; the determinant is 2, and the
                // division leaves (0.5, 1, 1).
                glm::mat3 nm(glm::cross(m3[1], m3[2]), glm::cross(m3[2], m3[0]), glm::cross(m3[0], m3[1]));
                const float det = glm::dot(m3[0], nm[0]);
                // A nearly flat model keeps the undivided matrix, which differs by the determinant
                // alone. Dividing by the signed value also turns the normals the right way for
                // mirrored models.
                if (std::fabs(det) > 1e-20f) nm /= det;
                glUniformMatrix3fv(p->normal, 1, GL_FALSE, &nm[0][0]);
            }
            const Shader::Options& o = s.options();
            // The item decides whether it blends, while the shader only chooses between the
            // additive and the ordinary kind.
            SetBlend(it.blend ? (o.blend == BlendMode::Additive ? 2 : 1) : 0);
            // A blended item does not write depth, so it cannot hide what is drawn behind it
            // later. The exception is a shader declared Opaque whose item blends all the same: it
            // keeps its depth writes.
            SetDepth(o.zTest, o.zWrite && (!it.blend || o.blend == BlendMode::Opaque));
            SetCull(o.cull);
            glBindVertexArray(mesh->vao);
            // The start is given in bytes into the bound index buffer, so a firstIndex of 6
            // becomes 24.
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(it.indexCount), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(static_cast<uintptr_t>(it.firstIndex) * sizeof(uint32_t)));
        }
        // Switched off so that the interface, later clears and the final blits are not confined to
        // this camera's rectangle.
        glDisable(GL_SCISSOR_TEST);
    }

    // The interface's state for its batches (again after a 3D element drew in between).
    void BeginUI(const FrameData& f, Program& p) {
        // The new serial makes SetPassUniforms run again for the interface, here without a camera.
        ++passSerial;
        // Covers the whole target again, because a pass drawn in between set its own viewport.
        glViewport(0, 0, f.width, f.height);
        glUseProgram(p.id);
        current = &p;
        // The batches bind textures on unit 0 themselves, so the next pass must not assume that
        // its material's textures are still there.
        currentMaterial = nullptr;
        SetPassUniforms(p, f, nullptr);
        glBindVertexArray(uiVao);
        SetBlend(1);
        // Without depth, batches cover each other purely in list order.
        SetDepth(false, false);
        SetCull(CullMode::Off);
    }

    void DrawUI(const FrameData& f, const UIDrawList* ui) {
        // The passes in f.uiPasses are placed by batch number, so without batches they have no
        // place and are not drawn either.
        if (!ui || ui->batches.empty()) return;
        ShaderPtr shader = Shader::Find("UI");
        Program* p = shader ? GetProgram(*shader) : nullptr;
        if (!p) return;
        // All batches are merged into one vertex and one index buffer and uploaded once. ranges
        // notes where each batch's indices lie, so each can be drawn with its own texture and
        // clip.
        uiVerts.clear();
        uiIdx.clear();
        struct Range {
            size_t first, count;
        };
        std::vector<Range> ranges;
        ranges.reserve(ui->batches.size());
        for (const UIDrawBatch& b : ui->batches) {
            // Eight floats make one vertex. base moves a batch's indices to their place in the
            // merged list: after a first batch of 4 vertices, index 2 of the second becomes 6.
            uint32_t base = static_cast<uint32_t>(uiVerts.size() / 8);
            size_t n = b.vertices.size();
            for (const UIVertex& v : b.vertices)
                uiVerts.insert(uiVerts.end(), {v.position.x, v.position.y, v.uv.x, v.uv.y, v.color.x, v.color.y,
                                               v.color.z, v.color.w});
            size_t first = uiIdx.size();
            for (size_t i = 0; i + 2 < b.indices.size(); i += 3) {
                uint32_t a = b.indices[i], c = b.indices[i + 1], d = b.indices[i + 2];
                if (a >= n || c >= n || d >= n) continue;  // a broken triangle is left out, not drawn wild
                uiIdx.insert(uiIdx.end(), {base + a, base + c, base + d});
            }
            // Added for empty batches too, so that ranges[i] belongs to batches[i] in the drawing
            // loop.
            ranges.push_back({first, uiIdx.size() - first});
        }
        // 3D passes inside the interface still have to be drawn when no batch has a usable
        // triangle.
        if (uiIdx.empty() && f.uiPasses.empty()) return;
        // Uses the same attribute numbers as the meshes, 0 for position, 2 for colour and 3 for
        // uv, and leaves 1 off because there are no normals. A vertex takes 32 bytes, with uv at
        // byte 8 and colour at 16.
        if (!uiVao) {
            glGenVertexArrays(1, &uiVao);
            glGenBuffers(1, &uiVbo);
            glGenBuffers(1, &uiIbo);
            glBindVertexArray(uiVao);
            glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
            glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, uiIbo);
            const GLsizei stride = 8 * sizeof(float);
            glEnableVertexAttribArray(0);
            glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(0));
            glEnableVertexAttribArray(3);
            glVertexAttribPointer(3, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(2 * sizeof(float)));
            glEnableVertexAttribArray(2);
            glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(4 * sizeof(float)));
        }
        glBindVertexArray(uiVao);
        glBindBuffer(GL_ARRAY_BUFFER, uiVbo);
        // The contents are replaced each frame. Giving the buffer new storage spares the driver
        // from waiting for an earlier frame that still reads the old one.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiVerts.size() * sizeof(float)), uiVerts.data(),
                     GL_STREAM_DRAW);
        glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(uiIdx.size() * sizeof(uint32_t)), uiIdx.data(),
                     GL_STREAM_DRAW);

        BeginUI(f, *p);
        // Interface coordinates are screen pixels; the target may be another size.
        float sx = static_cast<float>(f.width) / static_cast<float>(std::max(f.uiWidth, 1));
        float sy = static_cast<float>(f.height) / static_cast<float>(std::max(f.uiHeight, 1));
        size_t nextModel = 0;
        for (size_t i = 0; i < ui->batches.size(); ++i) {
            const UIDrawBatch& b = ui->batches[i];
            // Only the next pass is compared, so uiPasses must be sorted by batch; one out of
            // order would hold back those after it. The batch merely marks the place in the order,
            // and its own triangles are not drawn.
            if (nextModel < f.uiPasses.size() && f.uiPasses[nextModel].batch == i) {
                DrawPass(f, f.uiPasses[nextModel++].pass);
                // The pass changed program, viewport, vertex array and blending, so the
                // interface's state is set up afresh before the next batch.
                BeginUI(f, *p);
                continue;
            }
            if (!ranges[i].count) continue;
            // A clip without width or height means no clipping, not that everything is hidden.
            if (b.clip.z > 0.0f && b.clip.w > 0.0f) {
                glEnable(GL_SCISSOR_TEST);
                int x = static_cast<int>(b.clip.x * sx), w = static_cast<int>(b.clip.z * sx);
                int h = static_cast<int>(b.clip.w * sy);
                // Clips are measured from the top while GL counts from the bottom. At a scale of 1
                // and a height of 600, a clip at y 100 that is 50 high starts at 600 - 150 = 450.
                int y = f.height - static_cast<int>((b.clip.y + b.clip.w) * sy);
                glScissor(x, y, std::max(w, 0), std::max(h, 0));
            } else {
                glDisable(GL_SCISSOR_TEST);
            }
            glActiveTexture(GL_TEXTURE0);
            glBindTexture(GL_TEXTURE_2D, b.texture ? GetTexture(b.texture) : white);
            // Set for each batch, since the flag may differ from one to the next; the program is
            // still bound from BeginUI.
            if (p->alphaOnly >= 0) glUniform1f(p->alphaOnly, b.alphaOnlyTexture ? 1.0f : 0.0f);
            glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(ranges[i].count), GL_UNSIGNED_INT,
                           reinterpret_cast<const void*>(ranges[i].first * sizeof(uint32_t)));
        }
        glDisable(GL_SCISSOR_TEST);
    }

    bool EnsureFbo(int w, int h) {
        // A picture of the same size is reused as it is, so storage is allocated only when the
        // size changes or SetOffscreenSamples has zeroed the recorded one.
        if (fbo && fboW == w && fboH == h) return true;
        // The names are made once. On a change of size only the storage behind them is replaced.
        if (!fbo) {
            glGenFramebuffers(1, &fbo);
            glGenRenderbuffers(1, &fboColor);
            glGenRenderbuffers(1, &fboDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, fboColor);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, fboDepth);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, fboColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, fboDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            Log::Error("Offscreen picture of " + std::to_string(w) + "x" + std::to_string(h) + " cannot be made");
            glBindFramebuffer(GL_FRAMEBUFFER, 0);
            // Execute turns away frames of size 0, so the zeros match no request and the next
            // frame tries again.
            fboW = fboH = 0;
            return false;
        }
        fboW = w;
        fboH = h;
        // Rebuilt with each change so that both pictures have the same size, which the resolving
        // blit needs. The framebuffer binding changes along the way, and Execute binds its target
        // after this returns.
        EnsureMultisampled(w, h);
        return true;
    }

    // The multisampled twin of the offscreen picture; without it pictures are drawn straight
    // into the single-sampled one.
    void EnsureMultisampled(int w, int h) {
        // Cleared first, so that each early return below means drawing straight into the
        // single-sampled picture.
        msSamples = 0;
        if (wantedSamples <= 1 || msFailed) return;
        GLint most = 0;
        glGetIntegerv(GL_MAX_SAMPLES, &most);
        // Asking for 8 where the driver allows 4 gives 4, without an error.
        const int samples = std::min(wantedSamples, static_cast<int>(most));
        if (samples <= 1) {
            msFailed = true;
            Log::Info("Renderer: no multisampling for offscreen pictures");
            return;
        }
        if (!msFbo) {
            glGenFramebuffers(1, &msFbo);
            glGenRenderbuffers(1, &msColor);
            glGenRenderbuffers(1, &msDepth);
        }
        glBindRenderbuffer(GL_RENDERBUFFER, msColor);
        // Colour and depth must have the same number of samples, or the framebuffer would not be
        // complete.
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, w, h);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, msDepth);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
            msFailed = true;
            Log::Info("Renderer: multisampled offscreen picture not offered; drawing without");
        } else {
            // Set only after the completeness check, because Execute takes a value above 1 as
            // leave to draw into msFbo.
            msSamples = samples;
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }

    void CheckErrors() {
        // GL may hold several error flags and hands out one per call, so they are read until none
        // is left. Reading goes on after ten messages, when only the logging stops.
        for (GLenum e = glGetError(); e != GL_NO_ERROR; e = glGetError())
            if (errorsLogged < 10) {
                ++errorsLogged;
                Log::Error("GL error " + std::to_string(static_cast<unsigned>(e)));
            }
    }

    // Run once, from the destructor, with the context current. The framebuffer and interface names
    // are not reset to 0 afterwards, so Impl must not draw again.
    void Release() {
        for (auto& [uid, p] : programs)
            if (p.id) glDeleteProgram(p.id);
        programs.clear();
        for (auto& [ptr, g] : meshes) {
            glDeleteVertexArrays(1, &g.vao);
            glDeleteBuffers(1, &g.vbo);
            glDeleteBuffers(1, &g.ibo);
        }
        meshes.clear();
        for (auto& [ptr, t] : textures)
            if (t.id) glDeleteTextures(1, &t.id);
        textures.clear();
        if (white) glDeleteTextures(1, &white);
        if (fbo) {
            glDeleteFramebuffers(1, &fbo);
            glDeleteRenderbuffers(1, &fboColor);
            glDeleteRenderbuffers(1, &fboDepth);
        }
        if (msFbo) {
            glDeleteFramebuffers(1, &msFbo);
            glDeleteRenderbuffers(1, &msColor);
            glDeleteRenderbuffers(1, &msDepth);
        }
        if (uiVao) {
            glDeleteVertexArrays(1, &uiVao);
            glDeleteBuffers(1, &uiVbo);
            glDeleteBuffers(1, &uiIbo);
        }
    }
};

// Makes no GL calls. Create finishes the setup once it knows that the context is usable.
GLRenderBackend::GLRenderBackend(std::shared_ptr<Window> window)
    : window_(std::move(window)), impl_(std::make_unique<Impl>()) {}

// Returns null, after logging why, when there is no context, the GL loader cannot be loaded or the
// GL version does not serve. The checks run in that order because each one relies on the one
// before.
std::unique_ptr<GLRenderBackend> GLRenderBackend::Create(std::shared_ptr<Window> window) {
    if (!window || !window->hasGL()) {
        Log::Error("Renderer: no GL context; nothing will be drawn");
        return nullptr;
    }
#ifdef BOAT_LOAD_MEDIA_ON_NEED
    // Must come before the first GL call, as each of them is looked up through this library.
    if (!Epoxy().loaded()) {
        Log::Error("Renderer: " + Epoxy().failure() + "; nothing will be drawn");
        return nullptr;
    }
#endif
    // The version queries below describe the current context, so the window's has to be made
    // current first.
    window->MakeCurrent();
    bool desktop = epoxy_is_desktop_gl();
    int version = epoxy_gl_version();
#ifdef BOAT_GLES_ONLY
    if (desktop) {
        Log::Error("Renderer: this build draws with OpenGL ES 3 only and the context is desktop OpenGL");
        return nullptr;
    }
#endif
    // The version is ten times the major number plus the minor. 31 is therefore refused on desktop
    // but accepted for ES, and is printed as 3.1.
    if ((desktop && version < 33) || (!desktop && version < 30)) {
        Log::Error("Renderer: OpenGL " + std::string(desktop ? "" : "ES ") + std::to_string(version / 10) + "." +
                   std::to_string(version % 10) + " is too old (3.3 or ES 3.0 needed)");
        return nullptr;
    }
    std::unique_ptr<GLRenderBackend> b(new GLRenderBackend(std::move(window)));
    // Set before any shader is compiled, since header() picks the GLSL version by it.
    b->impl_->gles = !desktop;
    b->impl_->white = b->impl_->MakeWhite();
    const char* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const char* ver = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // glGetString returns null on an error, and a string cannot be built from that, so a question
    // mark takes its place.
    std::string line = std::string("Renderer: ") + (ver ? ver : "?") + " on " + (renderer ? renderer : "?");
    static std::string lastLine;  // once per kind of context, not once per backend
    if (line != lastLine) Log::Info(line);
    lastLine = line;
    return b;
}

GLRenderBackend::~GLRenderBackend() {
    // GL names can be deleted only through their context. When the window no longer has one,
    // Release is left out.
    if (window_ && window_->hasGL()) {
        window_->MakeCurrent();
        impl_->Release();
    }
}

bool GLRenderBackend::isGLES() const { return impl_->gles; }

void GLRenderBackend::SetOffscreenSamples(int samples) {
    // Only the request is stored, with negative counts taken as 0. The zeroed size below makes
    // EnsureFbo rebuild both pictures, and clearing the failure mark lets a new count be tried
    // after an earlier refusal.
    impl_->wantedSamples = std::max(samples, 0);
    impl_->msFailed = false;
    impl_->fboW = impl_->fboH = 0;  // made again on the next picture
}

// The count in use since the last offscreen picture was set up, not the one asked for: it is 0
// before the first such picture and when multisampling is off or refused.
int GLRenderBackend::offscreenSamples() const { return impl_->msSamples; }

int GLRenderBackend::windowSamples() const { return window_ ? window_->samples() : 0; }

std::string GLRenderBackend::glslHeader() const { return impl_->header(); }

// A trial build for its messages. The program is deleted again and never enters the cache, so
// drawing with the shader later compiles it anew. log is overwritten and ends up empty on success.
bool GLRenderBackend::CompileShader(const Shader& shader, std::string* log) {
    window_->MakeCurrent();
    std::string text;
    Program p = impl_->Build(shader, text);
    if (p.id) glDeleteProgram(p.id);
    impl_->current = nullptr;
    if (log) *log = text;
    return !p.failed;
}

void GLRenderBackend::DrawableSize(int& width, int& height) const {
    width = window_->drawableWidth();
    height = window_->drawableHeight();
}

// Returns false only when the frame has no area or the offscreen picture cannot be made. GL errors
// are logged and do not change the result.
bool GLRenderBackend::Execute(const FrameData& f, const FrameTarget& target) {
    Impl& d = *impl_;
    window_->MakeCurrent();
    if (f.width <= 0 || f.height <= 0) return false;
    bool offscreen = target.offscreen;
    Picture* readback = target.readback;
    bool present = target.present;
    if (offscreen && !d.EnsureFbo(f.width, f.height)) return false;
    // Decided after EnsureFbo, which settles how many samples the picture really has.
    const bool resolve = offscreen && d.msSamples > 1;
    glBindFramebuffer(GL_FRAMEBUFFER, offscreen ? (resolve ? d.msFbo : d.fbo) : 0);
    d.ResetState();
    glViewport(0, 0, f.width, f.height);
    // Has to be off for the clear below to reach the whole target.
    glDisable(GL_SCISSOR_TEST);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    // Turns the depth mask on, without which the clear would leave old depth values in place.
    d.SetDepth(true, true);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    // Passes run in the order the frame lists them, split into those under the interface here and
    // those over it after DrawUI.
    for (const CameraPass& pass : f.passes)
        if (!pass.overUI) d.DrawPass(f, pass);
    d.DrawUI(f, f.ui);
    for (const CameraPass& pass : f.passes)
        if (pass.overUI) d.DrawPass(f, pass);
    // Unbound so that a later index buffer binding cannot end up in the vertex array drawn last.
    glBindVertexArray(0);
    if (resolve) {
        // Averages the samples into the plain picture. GL requires equal rectangles when the
        // source is multisampled, so this is done at the same size and any scaling waits for the
        // blit to the window. Depth is not needed any more.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.msFbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.fbo);
        glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, f.width, f.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
        glBindFramebuffer(GL_FRAMEBUFFER, d.fbo);
    }

    bool ok = true;
    if (readback) {
        std::vector<uint8_t> rgba(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        // Reads the framebuffer bound at this point: the resolved picture when offscreen,
        // otherwise the window before its buffers are swapped. Four channels are read because ES
        // guarantees this format, and the loop below keeps three.
        glReadPixels(0, 0, f.width, f.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
        readback->width = f.width;
        readback->height = f.height;
        readback->rgb.resize(static_cast<size_t>(f.width) * static_cast<size_t>(f.height) * 3);
        // GL's rows run bottom to top; pictures run top to bottom. Alpha is dropped: the picture is opaque.
        for (int y = 0; y < f.height; ++y) {
            // In a picture 3 rows high, output row 0 takes GL row 2 and output row 2 takes GL row
            // 0.
            const uint8_t* src = &rgba[static_cast<size_t>(f.height - 1 - y) * static_cast<size_t>(f.width) * 4];
            uint8_t* dst = &readback->rgb[static_cast<size_t>(y) * static_cast<size_t>(f.width) * 3];
            for (int x = 0; x < f.width; ++x) {
                dst[x * 3] = src[x * 4];
                dst[x * 3 + 1] = src[x * 4 + 1];
                dst[x * 3 + 2] = src[x * 4 + 2];
            }
        }
    }
    if (offscreen) {
        // GL ES cannot blit into a multisampled window: that one frame is not shown there.
        if (present && !(d.gles && window_->samples() > 0)) {
            glBindFramebuffer(GL_READ_FRAMEBUFFER, d.fbo);
            glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
            // Stretches the picture to the window's drawable size when the two differ, taking the
            // nearest pixel.
            glBlitFramebuffer(0, 0, f.width, f.height, 0, 0, window_->drawableWidth(), window_->drawableHeight(),
                              GL_COLOR_BUFFER_BIT, GL_NEAREST);
        }
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
    }
    // Waits until the GPU has completed everything so far, for callers that ask for it.
    if (target.finish) glFinish();
    // Placed before the swap, so it reports what this frame's drawing and copying raised.
    d.CheckErrors();
    if (present) {
        window_->SwapBuffers();
        // Without a display to pace it (offscreen, no vsync) the driver queues frames without
        // bound, and memory with them: keep at most two frames in flight.
        d.inFlight.push_back(glFenceSync(GL_SYNC_GPU_COMMANDS_COMPLETE, 0));
        // When a third fence joins, the oldest is waited for, so the CPU runs at most two
        // presented frames ahead.
        while (d.inFlight.size() > 2) {
            GLsync oldest = d.inFlight.front();
            d.inFlight.pop_front();
            // glFenceSync returns null when it fails, and then there is nothing to wait for.
            if (oldest) {
                // Waits for one second at most, given in nanoseconds, and goes on whatever the
                // outcome, so a stuck GPU slows the loop without halting it. The flush bit makes
                // sure the fence is sent to the GPU; an unsent one would never be signalled.
                glClientWaitSync(oldest, GL_SYNC_FLUSH_COMMANDS_BIT, GLuint64{1000000000});
                glDeleteSync(oldest);
            }
        }
    }
    // Frames that are not presented count as well. Sweeping only each 300th keeps the walk over
    // all meshes and textures out of ordinary frames, at the price of holding dead ones a little
    // longer.
    if (++d.frames % 300 == 0) d.Collect();
    return ok;
}

}  // namespace eng
