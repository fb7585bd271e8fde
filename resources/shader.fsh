// shader.fsh - one-dimensional Gaussian blur (GLSL ES 1.00). Samples the
// texture at steps of `pixelSize` along `direction`, up to `radius` - 1 steps
// on each side of the centre, weighting step i by weights[i].x (weights[0] is
// the centre's weight; the kernel sums to 1).
precision mediump float;

const int kMaxTaps = 64;  // length of the weights array

varying vec4 v_color;
varying vec2 v_texCoord;
uniform sampler2D u_texture;
uniform vec2 pixelSize;
uniform vec2 direction;
uniform int radius;
uniform vec2 weights[kMaxTaps];

void main() {
    vec4 sum = texture2D(u_texture, v_texCoord) * weights[0].x;
    vec2 step = direction * pixelSize;
    for (int i = 1; i < kMaxTaps; ++i) {
        if (i >= radius) break;
        vec2 offset = step * float(i);
        sum += (texture2D(u_texture, v_texCoord + offset) + texture2D(u_texture, v_texCoord - offset)) * weights[i].x;
    }
    gl_FragColor = sum * v_color;
}
