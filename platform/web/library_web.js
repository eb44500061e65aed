// The browser side of the web back end: the page's canvas and its WebGL
// context, the wait for the next animation frame, the page's hooks, and the
// emulation's own entry points under names of ours, for the repairs of
// gl_repairs.cpp to call. What the page may call and define is described in
// platform/web/README.md.
mergeInto(LibraryManager.library, {
  $UmbracastWeb: {
    // The emscripten handle of the canvas's one WebGL context (0: none yet),
    // and whether the program has it current.
    context: 0,
    current: false,
    closePending: false,
    // A Win32 program may make GL calls with no context current (after a
    // failed start, for one): they do nothing. WebGL has no such state, and
    // the emulation's own state exists only once a context was made, so every
    // GL entry point the program imports is guarded: without a current
    // context it does nothing and returns 0.
    // Calls one of the page's hooks, if it has it. A hook that throws must
    // not end the program from inside a GL call: its error goes to the console.
    // The program's own name: the one the page gave it as Module.thisProgram
    // (argv[0] in a page), without its folder.
    ProgramName: function() {
      return String(Module['thisProgram'] || './this.program').replace(/^.*\//, '');
    },
    CallPage: function(name, argument) {
      if (!Module[name]) return;
      try {
        Module[name](argument);
      } catch (e) {
        err(UmbracastWeb.ProgramName() + ': the page\'s ' + name + ' failed: ' + (e && e.stack || e));
      }
    },
    // Import names may be minified: the functions are known by their own names.
    GuardGL: function(imports) {
      Object.keys(imports).forEach(function(name) {
        var call = imports[name];
        if (typeof call != 'function' || !/^_(emscripten_)?(gl|umbracast_emu_)/.test(call.name)) return;
        imports[name] = function(a, b, c, d, e, f, g, h, i, j) {
          return UmbracastWeb.current ? call(a, b, c, d, e, f, g, h, i, j) : 0;
        };
      });
    },
  },
  $UmbracastWeb__postset:
    // The page may ask to close as soon as the program is loaded.
    "Module['umbracastRequestClose'] = function() { UmbracastWeb.closePending = true; };" +
    // The imports are guarded before the program is instantiated, so the
    // program takes over that step (the same fetch and instantiation).
    "Module['instantiateWasm'] = function(info, receiveInstance) {" +
    "  Object.keys(info).forEach(function(module) { UmbracastWeb.GuardGL(info[module]); });" +
    "  fetch(wasmBinaryFile, { credentials: 'same-origin' })" +
    "    .then(function(response) { if (!response.ok) throw 'failed to load ' + wasmBinaryFile; return response.arrayBuffer(); })" +
    "    .then(function(bytes) { return WebAssembly.instantiate(bytes, info); })" +
    "    .then(function(result) { receiveInstance(result.instance, result.module); }, function(reason) { err(reason); abort(reason); });" +
    "  return {};" +
    "};",

  umbracast_web_start__deps: ['$UmbracastWeb'],
  umbracast_web_start: function() {
    return Module['canvas'] ? 1 : 0;
  },

  umbracast_web_take_close__deps: ['$UmbracastWeb'],
  umbracast_web_take_close: function() {
    var pending = UmbracastWeb.closePending;
    UmbracastWeb.closePending = false;
    return pending ? 1 : 0;
  },

  umbracast_web_program_name__deps: ['$UmbracastWeb'],
  umbracast_web_program_name: function(buffer, size) {
    stringToUTF8(UmbracastWeb.ProgramName(), buffer, size);
  },

  umbracast_web_show_line__deps: ['$UmbracastWeb'],
  umbracast_web_show_line: function(text) {
    var line = UTF8ToString(text);
    console.log(line);
    UmbracastWeb.CallPage('umbracastShowLine', line);
  },

  umbracast_web_set_title: function(title) {
    if (typeof document != 'undefined') document.title = UTF8ToString(title);
  },

  // Sizes the canvas to the client area and gets its WebGL context, made once
  // with the buffers asked for; 1 when the canvas has a context.
  umbracast_web_create_context__deps: ['$UmbracastWeb', '$Browser', '$GL'],
  umbracast_web_create_context: function(width, height, alpha, depth, stencil) {
    var canvas = Module['canvas'];
    canvas.width = width;
    canvas.height = height;
    if (!UmbracastWeb.context) {
      var attributes = { alpha: !!alpha, depth: !!depth, stencil: !!stencil, antialias: false,
                         premultipliedAlpha: false, preserveDrawingBuffer: false };
      var made = Browser.createContext(canvas, true, true, attributes);
      if (!made || !GL.currentContext) return 0;
      UmbracastWeb.context = GL.currentContext.handle;
      Module['umbracastGL'] = made;
      // Made current by its making; WGL's rules decide when it is.
      GL.makeContextCurrent(0);
    }
    return 1;
  },

  // The sizes of the canvas's buffers, as WebGL gives them.
  umbracast_web_buffer_bits__deps: ['$UmbracastWeb', '$GL'],
  umbracast_web_buffer_bits: function(alphaBits, depthBits, stencilBits) {
    var gl = GL.getContext(UmbracastWeb.context).GLctx;
    HEAP32[alphaBits >> 2] = gl.getParameter(gl.ALPHA_BITS);
    HEAP32[depthBits >> 2] = gl.getParameter(gl.DEPTH_BITS);
    HEAP32[stencilBits >> 2] = gl.getParameter(gl.STENCIL_BITS);
  },

  umbracast_web_make_current__deps: ['$UmbracastWeb', '$GL'],
  umbracast_web_make_current: function(current) {
    UmbracastWeb.current = !!(current && UmbracastWeb.context);
    GL.makeContextCurrent(UmbracastWeb.current ? UmbracastWeb.context : 0);
    return UmbracastWeb.current || !current ? 1 : 0;
  },

  umbracast_web_before_swap__deps: ['$UmbracastWeb'],
  umbracast_web_before_swap: function(frame) {
    if (frame == 1) Module['umbracastFirstFrame'] = performance.now();
    UmbracastWeb.CallPage('umbracastBeforeSwap', frame);
  },

  // Suspends the program until the browser's next animation frame: the
  // browser presents what was drawn and runs its own work meanwhile. A
  // program that only waits for messages draws nothing, and a browser may
  // then hold its animation frames back (headless Chromium does): such a wait
  // also ends after a frame's time.
  umbracast_web_next_frame: function(idle) {
    return Asyncify.handleSleep(function(wakeUp) {
      var woken = false;
      var wake = function() {
        if (woken) return;
        woken = true;
        wakeUp();
      };
      requestAnimationFrame(wake);
      if (idle) setTimeout(wake, 16);
    });
  },

  umbracast_web_exit__deps: ['$UmbracastWeb'],
  umbracast_web_exit: function(code) {
    UmbracastWeb.CallPage('umbracastOnExit', code);
  },

  umbracast_web_screen_size: function(width, height) {
    HEAP32[width >> 2] = typeof screen != 'undefined' ? screen.width : 0;
    HEAP32[height >> 2] = typeof screen != 'undefined' ? screen.height : 0;
  },

  umbracast_web_ticks: function() {
    return performance.now() >>> 0;
  },

  // The emulation's entry points that gl_repairs.cpp stands in front of.
  umbracast_emu_glNormal3f__deps: ['glNormal3f'],
  umbracast_emu_glNormal3f: function(x, y, z) { _glNormal3f(x, y, z); },
  umbracast_emu_glTexCoord2f__deps: ['glTexCoord2f'],
  umbracast_emu_glTexCoord2f: function(s, t) { _glTexCoord2f(s, t); },
  umbracast_emu_glVertex3f__deps: ['glVertex3f'],
  umbracast_emu_glVertex3f: function(x, y, z) { _glVertex3f(x, y, z); },
  umbracast_emu_glMaterialfv__deps: ['glMaterialfv'],
  umbracast_emu_glMaterialfv: function(face, pname, params) { _glMaterialfv(face, pname, params); },
  umbracast_emu_glTexImage2D__deps: ['glTexImage2D'],
  umbracast_emu_glTexImage2D: function(target, level, internalFormat, width, height, border, format, type, pixels) {
    _glTexImage2D(target, level, internalFormat, width, height, border, format, type, pixels);
  },
  umbracast_emu_glBegin__deps: ['glBegin'],
  umbracast_emu_glBegin: function(mode) { _glBegin(mode); },
  umbracast_emu_glEnd__deps: ['glEnd'],
  umbracast_emu_glEnd: function() { _glEnd(); },
  umbracast_emu_glEnable__deps: ['glEnable'],
  umbracast_emu_glEnable: function(cap) { _glEnable(cap); },
  umbracast_emu_glDisable__deps: ['glDisable'],
  umbracast_emu_glDisable: function(cap) { _glDisable(cap); },
  umbracast_emu_glBindTexture__deps: ['glBindTexture'],
  umbracast_emu_glBindTexture: function(target, texture) { _glBindTexture(target, texture); },
  umbracast_emu_glDeleteTextures__deps: ['glDeleteTextures'],
  umbracast_emu_glDeleteTextures: function(n, textures) { _glDeleteTextures(n, textures); },
  umbracast_emu_glTexEnvi__deps: ['glTexEnvi'],
  umbracast_emu_glTexEnvi: function(target, pname, param) { _glTexEnvi(target, pname, param); },
  umbracast_emu_glTexEnvf__deps: ['glTexEnvf'],
  umbracast_emu_glTexEnvf: function(target, pname, param) { _glTexEnvf(target, pname, param); },
  umbracast_emu_glHint__deps: ['glHint'],
  umbracast_emu_glHint: function(target, mode) { _glHint(target, mode); },
});
