// shader_program.cpp - ShaderProgram: GLSL ES programs, their uniforms, and
// the two plain programs every sprite and fill uses unless told otherwise.
//
// A program keeps its source and its uniforms, so a new GL context rebuilds
// it on its next use; setting a uniform of the program the open batch draws
// with draws that batch first, so quads already recorded keep the values they
// were recorded with.
#include <GLES2/gl2.h>

#include "engine/core/files.h"
#include "engine/core/log.h"
#include "engine/render/renderer.h"
#include "engine/render/renderer_internal.h"

namespace bf {

namespace {

// The attribute names must match those build() binds to fixed slots, and u_mvp the name it looks
// up. lowp holds at least -2 to 2, enough for a colour of 0 to 1.
const char* kPositionTextureColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
    v_texCoord = a_texCoord;
}
)";

// Texture and vertex colour are both premultiplied, so their product is too: a half-opaque red
// texel (0.5, 0, 0, 0.5) times half-opaque white (0.5, 0.5, 0.5, 0.5) gives (0.25, 0, 0, 0.25).
const char* kPositionTextureColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord) * v_color;
}
)";

// Pictures drawn untinted (every vertex white and opaque): the texture as it
// is, without the colour multiply or its varying.
const char* kPositionTextureVertex = R"(
attribute vec4 a_position;
attribute vec2 a_texCoord;
uniform mat4 u_mvp;
varying mediump vec2 v_texCoord;
void main() {
    gl_Position = u_mvp * a_position;
    v_texCoord = a_texCoord;
}
)";

const char* kPositionTextureFragment = R"(
precision mediump float;
varying mediump vec2 v_texCoord;
uniform sampler2D u_texture;
void main() {
    gl_FragColor = texture2D(u_texture, v_texCoord);
}
)";

const char* kPositionColorVertex = R"(
attribute vec4 a_position;
attribute vec4 a_color;
uniform mat4 u_mvp;
varying lowp vec4 v_color;
void main() {
    gl_Position = u_mvp * a_position;
    v_color = a_color;
}
)";

// There is no sampler here, so build() finds no u_texture and use() skips the texture unit.
const char* kPositionColorFragment = R"(
precision mediump float;
varying lowp vec4 v_color;
void main() {
    gl_FragColor = v_color;
}
)";

}  // namespace

// One named value, held on the CPU side so that it outlives the GL program it was sent to. The
// program owns these through uniforms_.
struct ShaderProgram::Uniform {
    // Picks the glUniform call in use() and where the value lies: Int reads i, the others read f.
    enum Kind { Int, Float, Vec2, Vec2Array, Vec4 } kind = Int;
    std::string name;
    int i = 0;
    // One float for Float, two for Vec2, four for Vec4, and x, y pairs for Vec2Array.
    std::vector<float> f;
    // GL's own answer for a name the linked program does not use.
    GLint location = -1;
    bool located = false;  // location looked up in the current build
    bool sent = false;     // the value is in the current build
};

namespace {

// Compiles one shader stage; 0 and the compiler's log on failure.
GLuint CompileStage(GLenum type, const std::string& source, std::string* log) {
    GLuint s = glCreateShader(type);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // The length GL reports counts the closing NUL and is 0 when there is no log, so at least
        // one byte is kept for it to write into. Reading back through c_str() drops the NUL from
        // the message.
        std::string text(size_t(std::max(length, 1)), '\0');
        glGetShaderInfoLog(s, GLsizei(text.size()), nullptr, &text[0]);
        if (log) *log = std::string(type == GL_VERTEX_SHADER ? "vertex shader: " : "fragment shader: ") + text.c_str();
        glDeleteShader(s);
        return 0;
    }
    return s;
}

}  // namespace

ShaderProgram::~ShaderProgram() {
    Renderer::Impl& m = *Renderer::shared().impl_;
    m.programs.erase(this);
    // Bindings are compared by address, so a later program allocated at this one would pass for
    // bound.
    if (m.boundProgram == this) m.boundProgram = nullptr;
    // A name from an earlier context means nothing in this one, or belongs to some other program
    // by now.
    if (m.gl && program_ && generation_ == m.generation) glDeleteProgram(program_);
    for (Uniform* u : uniforms_) delete u;
}

// Builds from the kept source into the current context. The members change only once linking has
// succeeded; a failure frees what was made here and leaves them as they were.
bool ShaderProgram::build(std::string* log) {
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (!m.gl) return false;
    GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource_, log);
    if (!vs) return false;
    GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource_, log);
    if (!fs) {
        glDeleteShader(vs);
        return false;
    }
    GLuint p = glCreateProgram();
    glAttachShader(p, vs);
    glAttachShader(p, fs);
    // Slots take effect at link time, so they are bound before glLinkProgram. A name the shader
    // lacks, such as a_color in the untinted program, does no harm.
    glBindAttribLocation(p, kAttribPosition, "a_position");
    glBindAttribLocation(p, kAttribColor, "a_color");
    glBindAttribLocation(p, kAttribTexCoord, "a_texCoord");
    glLinkProgram(p);
    // Attached shaders are only marked for deletion, and go when the program does.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p, GL_INFO_LOG_LENGTH, &length);
        std::string text(size_t(std::max(length, 1)), '\0');
        glGetProgramInfoLog(p, GLsizei(text.size()), nullptr, &text[0]);
        if (log) *log = std::string("link: ") + text.c_str();
        glDeleteProgram(p);
        return false;
    }
    program_ = p;
    generation_ = m.generation;
    mvpLocation_ = glGetUniformLocation(p, "u_mvp");
    textureLocation_ = glGetUniformLocation(p, "u_texture");
    // A new program starts with zeroed uniforms and may place them elsewhere, so use() must look
    // up and send each again.
    for (Uniform* u : uniforms_) u->located = u->sent = false;
    mvpSent_ = textureUnitSent_ = false;
    return true;
}

ShaderProgram* ShaderProgram::createFromSource(const std::string& vertex, const std::string& fragment,
                                               std::string* log) {
    auto* p = new ShaderProgram();
    p->vertexSource_ = vertex;
    p->fragmentSource_ = fragment;
    // Without a context the source is only stored; errors in it then show at the first use() with
    // one, as a log line and not as nullptr here.
    if (Renderer::shared().hasGL()) {
        std::string text;
        if (!p->build(&text)) {
            logError("shader: cannot build program: %s", text.c_str());
            if (log) *log = text;
            delete p;
            return nullptr;
        }
    }
    Renderer::shared().impl_->programs.insert(p);
    // The caller must retain the program to keep it.
    p->autorelease();
    return p;
}

ShaderProgram* ShaderProgram::createFromFiles(const std::string& vertexFile, const std::string& fragmentFile,
                                              std::string* log) {
    std::string vs, fs;
    if (!files::readFile(vertexFile, &vs)) {
        logError("shader: cannot read \"%s\"", vertexFile.c_str());
        if (log) *log = "cannot read " + vertexFile;
        return nullptr;
    }
    if (!files::readFile(fragmentFile, &fs)) {
        logError("shader: cannot read \"%s\"", fragmentFile.c_str());
        if (log) *log = "cannot read " + fragmentFile;
        return nullptr;
    }
    std::string text;
    ShaderProgram* p = createFromSource(vs, fs, &text);
    if (!p) {
        // createFromSource has logged the reason but knows no file names; this line adds them.
        logError("shader: \"%s\" / \"%s\" failed", vertexFile.c_str(), fragmentFile.c_str());
        if (log) *log = text;
    }
    return p;
}

ShaderProgram* ShaderProgram::positionTextureColor() {
    // Made on the first call. The pointer stays good across contexts, since use() rebuilds the
    // same object.
    static ShaderProgram* program = [] {
        ShaderProgram* p = createFromSource(kPositionTextureColorVertex, kPositionTextureColorFragment, nullptr);
        p->retain();  // kept for the whole run
        return p;
    }();
    return program;
}

ShaderProgram* ShaderProgram::positionTexture() {
    static ShaderProgram* program = [] {
        ShaderProgram* p = createFromSource(kPositionTextureVertex, kPositionTextureFragment, nullptr);
        p->retain();
        return p;
    }();
    return program;
}

ShaderProgram* ShaderProgram::positionColor() {
    static ShaderProgram* program = [] {
        ShaderProgram* p = createFromSource(kPositionColorVertex, kPositionColorFragment, nullptr);
        p->retain();
        return p;
    }();
    return program;
}

// The uniform named, to be given a new value: it is sent on the next use().
ShaderProgram::Uniform* ShaderProgram::uniform(const std::string& name) {
    // A change must not reach quads recorded before it.
    Renderer::Impl& m = *Renderer::shared().impl_;
    // Values are not compared, so setting an unchanged one still flushes and is sent again.
    if (m.batchProgram == this) Renderer::shared().flush();
    for (Uniform* u : uniforms_)
        if (u->name == name) {
            // The location stays known, as the build is the same.
            u->sent = false;
            return u;
        }
    auto* u = new Uniform();
    u->name = name;
    uniforms_.push_back(u);
    return u;
}

void ShaderProgram::setUniformInt(const std::string& name, int v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Int;
    u->i = v;
}

void ShaderProgram::setUniformFloat(const std::string& name, float v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Float;
    u->f = {v};
}

void ShaderProgram::setUniformVec2(const std::string& name, Vec2 v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Vec2;
    u->f = {v.x, v.y};
}

void ShaderProgram::setUniformVec2Array(const std::string& name, const std::vector<Vec2>& v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Vec2Array;
    // The entry may hold an earlier array. Points are laid flat: (1, 2), (3, 4) become 1, 2, 3, 4.
    u->f.clear();
    for (Vec2 p : v) {
        u->f.push_back(p.x);
        u->f.push_back(p.y);
    }
}

void ShaderProgram::setUniformVec4(const std::string& name, Color4F v) {
    Uniform* u = uniform(name);
    u->kind = Uniform::Vec4;
    u->f = {v.r, v.g, v.b, v.a};
}

// Makes the program current and brings its uniforms up to date. glUniform calls write to the
// current program, so binding comes first.
void ShaderProgram::use(const float* mvp4x4) {
    Renderer::Impl& m = *Renderer::shared().impl_;
    if (!m.gl) return;
    bool rebuilt = false;
    if (generation_ != m.generation || !program_) {
        std::string log;
        if (!build(&log)) {
            logError("shader: cannot rebuild program: %s", log.c_str());
            // generation_ and program_ are untouched, so the next use() tries again.
            return;
        }
        rebuilt = true;
    }
    // Only what changed: the program, the projection, and uniforms set since
    // they were last sent (a program keeps its uniforms' values).
    if (rebuilt || !m.stateKnown || m.boundProgram != this) {
        glUseProgram(program_);
        m.stateSet();
    }
    // After a rebuild sentMvp_ may equal the new matrix though the new program never got it;
    // mvpSent_ tells the two apart.
    if (mvpLocation_ >= 0 && mvp4x4 && (!mvpSent_ || std::memcmp(sentMvp_, mvp4x4, sizeof(sentMvp_)) != 0)) {
        glUniformMatrix4fv(mvpLocation_, 1, GL_FALSE, mvp4x4);
        std::memcpy(sentMvp_, mvp4x4, sizeof(sentMvp_));
        mvpSent_ = true;
        m.stateSet();
    }
    if (textureLocation_ >= 0 && !textureUnitSent_) {
        // Unit 0 is where Texture2D binds its textures.
        glUniform1i(textureLocation_, 0);
        textureUnitSent_ = true;
        m.stateSet();
    }
    for (Uniform* u : uniforms_) {
        if (u->sent) continue;
        if (!u->located) {
            // Array uniforms are looked up by their first element's name too.
            u->location = glGetUniformLocation(program_, u->name.c_str());
            if (u->location < 0 && u->kind == Uniform::Vec2Array)
                u->location = glGetUniformLocation(program_, (u->name + "[0]").c_str());
            // Set even when nothing was found, so a missing name is asked for once per build.
            u->located = true;
        }
        // Marked before the location check, so a uniform the shader does not use is passed over
        // until it is set again.
        u->sent = true;
        if (u->location < 0) continue;
        m.stateSet();
        switch (u->kind) {
            case Uniform::Int:
                glUniform1i(u->location, u->i);
                break;
            case Uniform::Float:
                glUniform1f(u->location, u->f[0]);
                break;
            case Uniform::Vec2:
                glUniform2f(u->location, u->f[0], u->f[1]);
                break;
            case Uniform::Vec2Array:
                // GL counts vectors, not floats: 6 floats are 3 points. An empty array sends
                // nothing, and the program keeps what it had.
                if (!u->f.empty()) glUniform2fv(u->location, GLsizei(u->f.size() / 2), u->f.data());
                break;
            case Uniform::Vec4:
                glUniform4f(u->location, u->f[0], u->f[1], u->f[2], u->f[3]);
                break;
        }
    }
}

}  // namespace bf
