// Runs in the page before its own scripts (the driver injects it after a line
// setting `umbracastHarness`, the run's wishes). It reports to the driver through
// the binding umbracastReport(JSON):
//   {kind: 'frame', frame, rgba, stencil}  the frame `capture` read just before its
//       swap: RGBA and stencil bytes (base64, rows from the bottom); the stencil is
//       made visible by drawing once per value with a stencil test;
//   {kind: 'swap', frame}                   each frame up to `reportSwaps`;
//   {kind: 'lines', text}, {kind: 'exit', code, text}  what the page shows: its
//       lines for the user, and the exit code once the program has ended.
// With `unshadowed` set, the captured frame is the reference its shadowed twin
// is checked against: its blending pass leaves the colour as it was (stencil
// still counted), so the colour is the lit floor and cube without the shadow,
// and the pass after it (drawn with the stencil test off) marks every pixel it
// draws with stencil 128, so the stencil shows where the cube stands.
(function () {
    'use strict';
    var wishes = window.umbracastHarness || {};

    function Report(message) { window.umbracastReport(JSON.stringify(message)); }

    function Base64(bytes)
    {
        var text = '';
        for (var i = 0; i < bytes.length; i += 0x8000)
            text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        return btoa(text);
    }

    // The WebGL state the stencil pass touches, taken and put back whole, so the
    // frame (and the GL emulation's own idea of the state) carries on unchanged.
    function SaveState(gl)
    {
        var s = {
            program: gl.getParameter(gl.CURRENT_PROGRAM),
            arrayBuffer: gl.getParameter(gl.ARRAY_BUFFER_BINDING),
            viewport: gl.getParameter(gl.VIEWPORT),
            clearColor: gl.getParameter(gl.COLOR_CLEAR_VALUE),
            colorMask: gl.getParameter(gl.COLOR_WRITEMASK),
            depthMask: gl.getParameter(gl.DEPTH_WRITEMASK),
            stencilFunc: [gl.getParameter(gl.STENCIL_FUNC), gl.getParameter(gl.STENCIL_REF),
                          gl.getParameter(gl.STENCIL_VALUE_MASK)],
            stencilBackFunc: [gl.getParameter(gl.STENCIL_BACK_FUNC), gl.getParameter(gl.STENCIL_BACK_REF),
                              gl.getParameter(gl.STENCIL_BACK_VALUE_MASK)],
            stencilOp: [gl.getParameter(gl.STENCIL_FAIL), gl.getParameter(gl.STENCIL_PASS_DEPTH_FAIL),
                        gl.getParameter(gl.STENCIL_PASS_DEPTH_PASS)],
            stencilBackOp: [gl.getParameter(gl.STENCIL_BACK_FAIL), gl.getParameter(gl.STENCIL_BACK_PASS_DEPTH_FAIL),
                            gl.getParameter(gl.STENCIL_BACK_PASS_DEPTH_PASS)],
            stencilMask: gl.getParameter(gl.STENCIL_WRITEMASK),
            stencilBackMask: gl.getParameter(gl.STENCIL_BACK_WRITEMASK),
            attrib: {
                enabled: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_ENABLED),
                buffer: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_BUFFER_BINDING),
                size: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_SIZE),
                type: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_TYPE),
                normalized: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_NORMALIZED),
                stride: gl.getVertexAttrib(0, gl.VERTEX_ATTRIB_ARRAY_STRIDE),
                offset: gl.getVertexAttribOffset(0, gl.VERTEX_ATTRIB_ARRAY_POINTER),
            },
            caps: {},
        };
        [gl.BLEND, gl.CULL_FACE, gl.DEPTH_TEST, gl.DITHER, gl.POLYGON_OFFSET_FILL, gl.SCISSOR_TEST, gl.STENCIL_TEST]
            .forEach(function (cap) { s.caps[cap] = gl.isEnabled(cap); });
        return s;
    }

    function RestoreState(gl, s)
    {
        gl.useProgram(s.program);
        var a = s.attrib;
        gl.bindBuffer(gl.ARRAY_BUFFER, a.buffer);
        if (a.buffer)
            gl.vertexAttribPointer(0, a.size, a.type, a.normalized, a.stride, a.offset);
        if (a.enabled)
            gl.enableVertexAttribArray(0);
        else
            gl.disableVertexAttribArray(0);
        gl.bindBuffer(gl.ARRAY_BUFFER, s.arrayBuffer);
        gl.viewport(s.viewport[0], s.viewport[1], s.viewport[2], s.viewport[3]);
        gl.clearColor(s.clearColor[0], s.clearColor[1], s.clearColor[2], s.clearColor[3]);
        gl.colorMask(s.colorMask[0], s.colorMask[1], s.colorMask[2], s.colorMask[3]);
        gl.depthMask(s.depthMask);
        gl.stencilFuncSeparate(gl.FRONT, s.stencilFunc[0], s.stencilFunc[1], s.stencilFunc[2]);
        gl.stencilFuncSeparate(gl.BACK, s.stencilBackFunc[0], s.stencilBackFunc[1], s.stencilBackFunc[2]);
        gl.stencilOpSeparate(gl.FRONT, s.stencilOp[0], s.stencilOp[1], s.stencilOp[2]);
        gl.stencilOpSeparate(gl.BACK, s.stencilBackOp[0], s.stencilBackOp[1], s.stencilBackOp[2]);
        gl.stencilMaskSeparate(gl.FRONT, s.stencilMask);
        gl.stencilMaskSeparate(gl.BACK, s.stencilBackMask);
        Object.keys(s.caps).forEach(function (cap) {
            if (s.caps[cap])
                gl.enable(Number(cap));
            else
                gl.disable(Number(cap));
        });
    }

    var g_stencilPass = null;

    function StencilPass(gl)
    {
        if (g_stencilPass)
            return g_stencilPass;
        function Shader(type, source)
        {
            var shader = gl.createShader(type);
            gl.shaderSource(shader, source);
            gl.compileShader(shader);
            return shader;
        }
        var program = gl.createProgram();
        gl.attachShader(program, Shader(gl.VERTEX_SHADER, 'attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }'));
        gl.attachShader(program, Shader(gl.FRAGMENT_SHADER,
                                        'precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }'));
        gl.bindAttribLocation(program, 0, 'p');
        gl.linkProgram(program);
        var buffer = gl.createBuffer();
        var saved = gl.getParameter(gl.ARRAY_BUFFER_BINDING);
        gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
        gl.bindBuffer(gl.ARRAY_BUFFER, saved);
        g_stencilPass = { program: program, buffer: buffer, colour: gl.getUniformLocation(program, 'c') };
        return g_stencilPass;
    }

    // Stencil values 0 to 254 as the red channel of a full-screen pass per value;
    // 255 stands for 255 and above. Draws over the frame's colour.
    function ReadStencil(gl, width, height, values)
    {
        var pass = StencilPass(gl);
        var saved = SaveState(gl);
        gl.useProgram(pass.program);
        gl.bindBuffer(gl.ARRAY_BUFFER, pass.buffer);
        gl.vertexAttribPointer(0, 2, gl.FLOAT, false, 0, 0);
        gl.enableVertexAttribArray(0);
        gl.viewport(0, 0, width, height);
        [gl.BLEND, gl.CULL_FACE, gl.DEPTH_TEST, gl.DITHER, gl.POLYGON_OFFSET_FILL, gl.SCISSOR_TEST]
            .forEach(function (cap) { gl.disable(cap); });
        gl.colorMask(true, true, true, true);
        gl.clearColor(1, 1, 1, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.enable(gl.STENCIL_TEST);
        gl.stencilMask(0);
        gl.stencilOp(gl.KEEP, gl.KEEP, gl.KEEP);
        for (var v = 0; v < values; ++v) {
            gl.stencilFunc(gl.EQUAL, v, 0xFF);
            gl.uniform4f(pass.colour, v / 255, 0, 0, 1);
            gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        }
        var rgba = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        RestoreState(gl, saved);
        var stencil = new Uint8Array(width * height);
        for (var i = 0; i < stencil.length; ++i)
            stencil[i] = rgba[i * 4];
        return stencil;
    }

    var g_frame = 0;

    function BeforeSwap(frame)
    {
        g_frame = frame;
        var capture = wishes.capture || 0;
        if (frame <= (wishes.reportSwaps || 0))
            Report({ kind: 'swap', frame: frame });
        if (frame !== capture)
            return;
        var gl = Module.umbracastGL;
        var width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
        var rgba = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        var stencil = ReadStencil(gl, width, height, 8);
        Report({
            kind: 'frame', frame: frame, width: width, height: height,
            stencilBits: gl.getParameter(gl.STENCIL_BITS), rgba: Base64(rgba), stencil: Base64(stencil),
        });
    }

    // The captured frame's blending pass made to keep the colour underneath, and
    // the pass drawn with the stencil test off made to mark what it draws: the
    // WebGL calls the GL emulation makes for the program are changed, whatever
    // way the program reaches the emulation.
    function Unshadow(prototype)
    {
        var enable = prototype.enable, disable = prototype.disable;
        var blendFunc = null;
        function InCapturedFrame(gl) { return gl === Module.umbracastGL && g_frame === wishes.capture - 1; }
        prototype.enable = function (cap) {
            enable.call(this, cap);
            if (cap === this.BLEND && InCapturedFrame(this)) {
                blendFunc = [this.getParameter(this.BLEND_SRC_RGB), this.getParameter(this.BLEND_DST_RGB),
                             this.getParameter(this.BLEND_SRC_ALPHA), this.getParameter(this.BLEND_DST_ALPHA)];
                this.blendFunc(this.ZERO, this.ONE);
            }
        };
        prototype.disable = function (cap) {
            if (cap === this.BLEND && blendFunc) {
                this.blendFuncSeparate(blendFunc[0], blendFunc[1], blendFunc[2], blendFunc[3]);
                blendFunc = null;
            }
            disable.call(this, cap);
            if (cap === this.STENCIL_TEST && InCapturedFrame(this)) {
                // The next frame sets stencil test, function and operation anew.
                enable.call(this, this.STENCIL_TEST);
                this.stencilFunc(this.ALWAYS, 128, 0xFF);
                this.stencilOp(this.KEEP, this.KEEP, this.REPLACE);
            }
        };
    }

    if (wishes.unshadowed) {
        Unshadow(WebGLRenderingContext.prototype);
        Unshadow(WebGL2RenderingContext.prototype);
    }

    // The page's Module, with the hook in place before the program's script
    // runs; the page's own lines and exit code are watched where it shows them.
    window.Module = { umbracastBeforeSwap: BeforeSwap };
    document.addEventListener('DOMContentLoaded', function () {
        var exit = document.getElementById('exit');
        var lines = document.getElementById('lines');
        new MutationObserver(function () {
            var code = /exit code (-?\d+)/.exec(exit.textContent);
            if (code)
                Report({ kind: 'exit', code: Number(code[1]), text: exit.textContent });
        }).observe(exit, { childList: true, characterData: true, subtree: true });
        new MutationObserver(function () {
            Report({ kind: 'lines', text: lines.textContent });
        }).observe(lines, { childList: true, characterData: true, subtree: true });
    });
})();
