// Runs in the page before its own scripts (the driver injects it after a line
// setting `umbracastHarness`, the run's wishes). It reports to the driver through
// the binding umbracastReport(JSON):
//   {kind: 'frame', frame, rgba, stencil}  the frame `capture` read just before its
//       swap: RGBA and stencil bytes (base64, rows from the bottom); the stencil is
//       made visible by drawing once per value with a stencil test, then the
//       colour is drawn back, so the frame is presented as the program drew it;
//   {kind: 'swap', frame}                   each frame up to `reportSwaps`;
//   {kind: 'lines', text}, {kind: 'exit', code, text}  what the page shows: its
//       lines for the user, and the exit code once the program has ended.
// With `hold` set, the program is held after the captured frame (the animation
// frame it waits for is kept back) until umbracastHarnessRelease(): the page
// shows that frame meanwhile, for a screenshot. An engine may still show the
// frame before it (WebKit here shows one where the cube stands elsewhere), so
// the report then has `still` too (base64): 1 a pixel whose colour is the same
// in the captured frame and the one before, 0 where the scene moved.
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

    var g_passes = null;

    // The two full-screen passes of the harness: one colour, and a texture's
    // texels one to one onto the pixels.
    function Passes(gl)
    {
        if (g_passes)
            return g_passes;
        function Program(vertex, fragment)
        {
            var program = gl.createProgram();
            [[gl.VERTEX_SHADER, vertex], [gl.FRAGMENT_SHADER, fragment]].forEach(function (stage) {
                var shader = gl.createShader(stage[0]);
                gl.shaderSource(shader, stage[1]);
                gl.compileShader(shader);
                gl.attachShader(program, shader);
            });
            gl.bindAttribLocation(program, 0, 'p');
            gl.linkProgram(program);
            return program;
        }
        var flat = Program('attribute vec2 p; void main() { gl_Position = vec4(p, 0.0, 1.0); }',
                           'precision mediump float; uniform vec4 c; void main() { gl_FragColor = c; }');
        var copy = Program('attribute vec2 p; varying vec2 t; void main() { t = p * 0.5 + 0.5; gl_Position = vec4(p, 0.0, 1.0); }',
                           'precision mediump float; uniform sampler2D s; varying vec2 t; ' +
                               'void main() { gl_FragColor = texture2D(s, t); }');
        var buffer = gl.createBuffer();
        var saved = gl.getParameter(gl.ARRAY_BUFFER_BINDING);
        gl.bindBuffer(gl.ARRAY_BUFFER, buffer);
        gl.bufferData(gl.ARRAY_BUFFER, new Float32Array([-1, -1, 1, -1, -1, 1, 1, 1]), gl.STATIC_DRAW);
        gl.bindBuffer(gl.ARRAY_BUFFER, saved);
        g_passes = {
            flat: flat, colour: gl.getUniformLocation(flat, 'c'),
            copy: copy, sampler: gl.getUniformLocation(copy, 's'),
            buffer: buffer, texture: gl.createTexture(),
        };
        return g_passes;
    }

    // Reads the stencil values 0 to `values` - 1 as the red channel of a
    // full-screen pass per value (255 for any other value), then draws `rgba`,
    // the frame's colour read before, back in place: the frame is presented
    // as it was drawn, and the WebGL state is as it was.
    function ReadStencil(gl, width, height, values, rgba)
    {
        var passes = Passes(gl);
        var saved = SaveState(gl);
        gl.useProgram(passes.flat);
        gl.bindBuffer(gl.ARRAY_BUFFER, passes.buffer);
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
            gl.uniform4f(passes.colour, v / 255, 0, 0, 1);
            gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        }
        var shown = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, shown);
        var stencil = new Uint8Array(width * height);
        for (var i = 0; i < stencil.length; ++i)
            stencil[i] = shown[i * 4];

        gl.disable(gl.STENCIL_TEST);
        var unit = gl.getParameter(gl.ACTIVE_TEXTURE);
        gl.activeTexture(gl.TEXTURE0);
        var texture = gl.getParameter(gl.TEXTURE_BINDING_2D);
        var unpack = [gl.UNPACK_ALIGNMENT, gl.UNPACK_FLIP_Y_WEBGL, gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL].map(function (name) {
            return [name, gl.getParameter(name)];
        });
        gl.pixelStorei(gl.UNPACK_ALIGNMENT, 4);
        gl.pixelStorei(gl.UNPACK_FLIP_Y_WEBGL, false);
        gl.pixelStorei(gl.UNPACK_PREMULTIPLY_ALPHA_WEBGL, false);
        gl.bindTexture(gl.TEXTURE_2D, passes.texture);
        gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, width, height, 0, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        [[gl.TEXTURE_MIN_FILTER, gl.NEAREST], [gl.TEXTURE_MAG_FILTER, gl.NEAREST], [gl.TEXTURE_WRAP_S, gl.CLAMP_TO_EDGE],
         [gl.TEXTURE_WRAP_T, gl.CLAMP_TO_EDGE]].forEach(function (p) { gl.texParameteri(gl.TEXTURE_2D, p[0], p[1]); });
        gl.useProgram(passes.copy);
        gl.uniform1i(passes.sampler, 0);
        gl.drawArrays(gl.TRIANGLE_STRIP, 0, 4);
        gl.bindTexture(gl.TEXTURE_2D, texture);
        unpack.forEach(function (p) { gl.pixelStorei(p[0], p[1]); });
        gl.activeTexture(unit);
        RestoreState(gl, saved);
        return stencil;
    }

    var g_frame = 0;
    var g_holding = false;
    var g_previous = null;
    var g_held = [];

    if (wishes.hold) {
        var requestFrame = window.requestAnimationFrame.bind(window);
        window.requestAnimationFrame = function (callback) {
            if (!g_holding)
                return requestFrame(callback);
            g_held.push(callback);
            return 0;
        };
        // Resolves once the browser has had two animation frames to show the held frame.
        window.umbracastHarnessShown = function () {
            return new Promise(function (resolve) { requestFrame(function () { requestFrame(resolve); }); });
        };
        window.umbracastHarnessRelease = function () {
            g_holding = false;
            g_held.splice(0).forEach(requestFrame);
        };
    }

    function BeforeSwap(frame)
    {
        g_frame = frame;
        var capture = wishes.capture || 0;
        if (frame <= (wishes.reportSwaps || 0))
            Report({ kind: 'swap', frame: frame });
        if (frame !== capture && !(wishes.hold && frame === capture - 1))
            return;
        var gl = Module.umbracastGL;
        var width = gl.drawingBufferWidth, height = gl.drawingBufferHeight;
        var rgba = new Uint8Array(width * height * 4);
        gl.readPixels(0, 0, width, height, gl.RGBA, gl.UNSIGNED_BYTE, rgba);
        if (frame !== capture) {
            g_previous = rgba;
            return;
        }
        var stencil = ReadStencil(gl, width, height, 8, rgba);
        var report = {
            kind: 'frame', frame: frame, width: width, height: height,
            stencilBits: gl.getParameter(gl.STENCIL_BITS), rgba: Base64(rgba), stencil: Base64(stencil),
        };
        if (wishes.hold) {
            g_holding = true;
            var still = new Uint8Array(width * height);
            for (var i = 0; i < still.length; ++i) {
                var k = i * 4;
                still[i] = g_previous && g_previous[k] === rgba[k] && g_previous[k + 1] === rgba[k + 1] &&
                           g_previous[k + 2] === rgba[k + 2] ? 1 : 0;
            }
            report.still = Base64(still);
        }
        Report(report);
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
        function Exit() {
            var code = /exit code (-?\d+)/.exec(exit.textContent);
            if (code)
                Report({ kind: 'exit', code: Number(code[1]), text: exit.textContent });
        }
        function Lines() { Report({ kind: 'lines', text: lines.textContent }); }
        new MutationObserver(Exit).observe(exit, { childList: true, characterData: true, subtree: true });
        new MutationObserver(Lines).observe(lines, { childList: true, characterData: true, subtree: true });
        // The page's own script may have shown them before this.
        if (lines.textContent)
            Lines();
        Exit();
    });
})();
