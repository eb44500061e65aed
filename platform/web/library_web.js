// The browser side of the web back end: the page's canvas and its WebGL
// context, the wait for the next animation frame, the page's hooks, the
// canvas's keyboard, mouse and focus events (what a PC keyboard and mouse
// would report of them) and the waits for them, and the emulation's own
// entry points under names of ours, for the repairs of gl_repairs.cpp to call. What the page may call and define is described in
// platform/web/README.md.
mergeInto(LibraryManager.library, {
  $UmbracastWeb: {
    // The emscripten handle of the canvas's one WebGL context (0: none yet),
    // and whether the program has it current.
    context: 0,
    current: false,
    closePending: false,
    // The keyboard, mouse and focus events of the canvas not yet taken by
    // the program, oldest first (see Listen), and the program's wait for
    // them, if it waits (its wake-up call).
    events: [],
    waking: null,
    ended: false,
    // The keys the program was given as down, by KeyboardEvent.code.
    held: {},
    // The pointer in screen coordinates as last seen, and the canvas's client
    // origin there as last reported.
    screenX: 0,
    screenY: 0,
    originX: null,
    originY: null,
    // Wheel movement in notches not yet given (vertical, horizontal).
    wheelRest: [0, 0],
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
        // Some engines' stacks leave out the error itself.
        var text = String(e);
        if (e && e.stack) text += e.stack.indexOf(text) == 0 ? e.stack.slice(text.length) : '\n' + e.stack;
        err(UmbracastWeb.ProgramName() + ': the page\'s ' + name + ' failed: ' + text);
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
    // KeyboardEvent.code (the key's place, whatever the layout) to the
    // virtual key, the scan code of the key in that place on a PC keyboard,
    // and 1 for Win32's extended keys. Keys not listed are not given to the
    // program (platform/web/README.md lists them).
    keys: (function() {
      var keys = {
        Escape: [0x1B, 0x01], Minus: [0xBD, 0x0C], Equal: [0xBB, 0x0D], Backspace: [0x08, 0x0E], Tab: [0x09, 0x0F],
        BracketLeft: [0xDB, 0x1A], BracketRight: [0xDD, 0x1B], Enter: [0x0D, 0x1C], ControlLeft: [0x11, 0x1D],
        Semicolon: [0xBA, 0x27], Quote: [0xDE, 0x28], Backquote: [0xC0, 0x29], ShiftLeft: [0x10, 0x2A],
        Backslash: [0xDC, 0x2B], Comma: [0xBC, 0x33], Period: [0xBE, 0x34], Slash: [0xBF, 0x35],
        ShiftRight: [0x10, 0x36], NumpadMultiply: [0x6A, 0x37], AltLeft: [0x12, 0x38], Space: [0x20, 0x39],
        CapsLock: [0x14, 0x3A], NumLock: [0x90, 0x45, 1], ScrollLock: [0x91, 0x46], Pause: [0x13, 0x45],
        NumpadSubtract: [0x6D, 0x4A], NumpadAdd: [0x6B, 0x4E], NumpadDecimal: [0x6E, 0x53],
        IntlBackslash: [0xE2, 0x56], F11: [0x7A, 0x57], F12: [0x7B, 0x58],
        NumpadEnter: [0x0D, 0x1C, 1], ControlRight: [0x11, 0x1D, 1], NumpadDivide: [0x6F, 0x35, 1],
        PrintScreen: [0x2C, 0x37, 1], AltRight: [0x12, 0x38, 1], Home: [0x24, 0x47, 1], ArrowUp: [0x26, 0x48, 1],
        PageUp: [0x21, 0x49, 1], ArrowLeft: [0x25, 0x4B, 1], ArrowRight: [0x27, 0x4D, 1], End: [0x23, 0x4F, 1],
        ArrowDown: [0x28, 0x50, 1], PageDown: [0x22, 0x51, 1], Insert: [0x2D, 0x52, 1], Delete: [0x2E, 0x53, 1],
        MetaLeft: [0x5B, 0x5B, 1], MetaRight: [0x5C, 0x5C, 1], ContextMenu: [0x5D, 0x5D, 1],
      };
      var row = function(names, firstScan) {
        names.split('').forEach(function(letter, i) { keys['Key' + letter] = [letter.charCodeAt(0), firstScan + i]; });
      };
      row('QWERTYUIOP', 0x10);
      row('ASDFGHJKL', 0x1E);
      row('ZXCVBNM', 0x2C);
      for (var digit = 1; digit <= 10; ++digit) keys['Digit' + digit % 10] = [0x30 + digit % 10, 0x01 + digit];
      for (var f = 1; f <= 24; ++f)
        keys['F' + f] = keys['F' + f] || [0x6F + f, f <= 10 ? 0x3A + f : f <= 23 ? 0x57 + f : 0x76];
      // The keypad's digits in the order of their scan codes, 0x47 on.
      [7, 8, 9, -1, 4, 5, 6, -1, 1, 2, 3, 0].forEach(function(n, i) {
        if (n >= 0) keys['Numpad' + n] = [0x60 + n, 0x47 + i];
      });
      return keys;
    })(),
    // With Num Lock off the keypad's digits are the navigation keys (the
    // browser says so in `key`), and not extended: Win32 tells them apart so.
    keypadMoves: { Home: 0x24, ArrowUp: 0x26, PageUp: 0x21, ArrowLeft: 0x25, Clear: 0x0C, ArrowRight: 0x27,
                   End: 0x23, ArrowDown: 0x28, PageDown: 0x22, Insert: 0x2D, Delete: 0x2E },
    // The keys the browser keeps for itself, given neither to the program nor
    // taken from the browser: reloading, full screen, the developer tools,
    // closing, opening and switching tabs and windows, the address bar (F6,
    // Ctrl+L, Alt+D: the keyboard's way out of the canvas), back and forward,
    // the page's zoom, the system key, and whatever an input method composes.
    BrowserKeeps: function(e) {
      var code = e.code;
      if (e.isComposing || e.keyCode == 229 || e.metaKey || code == 'MetaLeft' || code == 'MetaRight') return true;
      if (code == 'F5' || code == 'F6' || code == 'F11' || code == 'F12') return true;
      if (e.ctrlKey && !e.altKey) {
        if (/^Key[RWTNLQ]$/.test(code) || (e.shiftKey && /^Key[IJC]$/.test(code))) return true;
        if (code == 'Tab' || code == 'PageUp' || code == 'PageDown' || code == 'F4') return true;
        if (code == 'Equal' || code == 'Minus' || code == 'Digit0' || code == 'NumpadAdd' || code == 'NumpadSubtract')
          return true;
      }
      if (e.altKey && !e.ctrlKey && (code == 'ArrowLeft' || code == 'ArrowRight' || code == 'KeyD' || code == 'F4'))
        return true;
      return false;
    },
    // The text a key makes, as the browser's layout has it: `key` when it is
    // one character (the core turns Return, Tab, Backspace, Esc and Ctrl with
    // a letter into their control characters itself).
    KeyText: function(e) {
      var key = e.key;
      if (typeof key != 'string' || key.length == 0 || Array.from(key).length != 1) return '';
      if (e.ctrlKey && !(e.altKey && !/^[A-Za-z0-9]$/.test(key))) return '';
      return key;
    },
    // Keeps an event for the program; none once it has ended, and none past
    // what a Win32 queue holds (a program that never pumps, busy elsewhere).
    Queue: function(event) {
      if (UmbracastWeb.ended || UmbracastWeb.events.length >= 10000) return;
      UmbracastWeb.events.push(event);
      UmbracastWeb.Wake();
    },
    // Ends the program's wait, if it waits: it carries on once the browser's
    // task at hand (an event's listeners, say) is done.
    Wake: function() {
      var waking = UmbracastWeb.waking;
      UmbracastWeb.waking = null;
      if (waking) setTimeout(waking, 0);
    },
    OnKey: function(e, down) {
      var code = e.code;
      var held = UmbracastWeb.held;
      // A key up belongs to the program when its key down did.
      if (!down && !held[code]) return;
      if (down && !held[code] && UmbracastWeb.BrowserKeeps(e)) return;
      var key = UmbracastWeb.keys[code];
      if (!key) return;
      e.preventDefault();
      var virtualKey = key[0], scanCode = key[1], extended = key[2] || 0;
      if (/^Numpad[0-9]$|^NumpadDecimal$/.test(code) && UmbracastWeb.keypadMoves[e.key]) {
        virtualKey = UmbracastWeb.keypadMoves[e.key];
      } else if (/^Key[A-Z]$/.test(code) && /^[A-Za-z]$/.test(e.key)) {
        // A letter key is the letter the layout puts there.
        virtualKey = e.key.toUpperCase().charCodeAt(0);
      }
      var locks = [e.getModifierState('CapsLock'), e.getModifierState('NumLock'), e.getModifierState('ScrollLock')];
      var Report = function(place, key, down, repeat, text) {
        if (down) held[place] = key;
        else delete held[place];
        UmbracastWeb.Queue({ kind: 1, down: down, repeat: repeat, virtualKey: key[0], scanCode: key[1],
                             extended: key[2], text: text, locks: locks });
      };
      // AltGr is, as Windows has it, a left Ctrl pressed with the right Alt
      // (unless the browser gave that Ctrl itself): Ctrl+Alt, whose keys make
      // the layout's third characters, not system keys.
      var altGr = code == 'AltRight' && e.key == 'AltGraph';
      if (altGr && down && !held['ControlLeft'] && !held['AltGraph'])
        Report('AltGraph', UmbracastWeb.keys['ControlLeft'].concat(0), true, false, '');
      Report(code, [virtualKey, scanCode, extended], down, down && e.repeat, down ? UmbracastWeb.KeyText(e) : '');
      if (!down && held['AltGraph'] && code == 'AltRight')
        Report('AltGraph', held['AltGraph'], false, false, '');
    },
    // An event's place in the canvas's client area, in canvas pixels (the
    // canvas may be shown at another size); the pointer's place on the screen
    // and the client area's origin there are noted on the way.
    Place: function(e) {
      var canvas = Module['canvas'];
      var box = canvas.getBoundingClientRect();
      var left = box.left + canvas.clientLeft, top = box.top + canvas.clientTop;
      UmbracastWeb.screenX = Math.round(e.screenX);
      UmbracastWeb.screenY = Math.round(e.screenY);
      // The origin such that the origin plus the client point is the
      // pointer's screen point, in whole pixels.
      var originX = Math.round(e.screenX) - Math.floor(e.clientX - left);
      var originY = Math.round(e.screenY) - Math.floor(e.clientY - top);
      if (originX !== UmbracastWeb.originX || originY !== UmbracastWeb.originY) {
        UmbracastWeb.originX = originX;
        UmbracastWeb.originY = originY;
        UmbracastWeb.Queue({ kind: 7, x: originX, y: originY });
      }
      return [Math.floor((e.clientX - left) * canvas.width / (canvas.clientWidth || canvas.width)),
              Math.floor((e.clientY - top) * canvas.height / (canvas.clientHeight || canvas.height))];
    },
    // The browser's buttons (0 left, 1 middle, 2 right, 3 back, 4 forward) in the core's order.
    buttons: [0, 2, 1, 3, 4],
    OnButton: function(e, down) {
      // No text selection, autoscroll, menu or navigation of the page's: the
      // button is the program's.
      e.preventDefault();
      var button = UmbracastWeb.buttons[e.button];
      if (button === undefined) return;
      var place = UmbracastWeb.Place(e);
      UmbracastWeb.Queue({ kind: 3, x: place[0], y: place[1], button: button, down: down });
    },
    OnWheel: function(e) {
      // The wheel is the focus window's: over a canvas without the keyboard
      // focus it scrolls the page.
      if (document.activeElement !== Module['canvas']) return;
      e.preventDefault();
      // A notch: 100 pixels (what a browser scrolls for one), 3 lines or a page.
      var perNotch = e.deltaMode == 1 ? 3 : e.deltaMode == 2 ? 1 : 100;
      var place = UmbracastWeb.Place(e);
      // Win32's wheel is positive away from the user and to the right.
      [[-e.deltaY, 0], [e.deltaX, 1]].forEach(function(axis) {
        var moved = axis[0] / perNotch, horizontal = axis[1], rest = UmbracastWeb.wheelRest;
        if (!moved) return;
        if (rest[horizontal] * moved < 0) rest[horizontal] = 0;
        rest[horizontal] += moved;
        // Half a notch counts as one, so that a browser whose notch scrolls
        // less than 100 pixels still gives one notch a notch.
        if (Math.abs(rest[horizontal]) < 0.5) return;
        var notches = Math.round(rest[horizontal]) || (rest[horizontal] > 0 ? 1 : -1);
        rest[horizontal] = 0;
        UmbracastWeb.Queue({ kind: 4, x: place[0], y: place[1], delta: notches * 120, horizontal: horizontal });
      });
    },
    // The canvas's listeners: the keyboard while it has the focus (a click
    // gives it), the mouse over it, and the focus itself.
    Listen: function(canvas) {
      if (!canvas.hasAttribute('tabindex')) canvas.tabIndex = 0;
      canvas.addEventListener('keydown', function(e) { UmbracastWeb.OnKey(e, true); });
      canvas.addEventListener('keyup', function(e) { UmbracastWeb.OnKey(e, false); });
      canvas.addEventListener('pointerdown', function(e) {
        // The pointer's events keep coming to the canvas while a button is
        // held, outside it too, as a window system keeps them for the window
        // pressed on; the core gives them to the program only while it has
        // captured the mouse.
        try { canvas.setPointerCapture(e.pointerId); } catch (ignored) {}
      });
      canvas.addEventListener('mousedown', function(e) {
        // The click gives the canvas the keyboard.
        canvas.focus({ preventScroll: true });
        UmbracastWeb.OnButton(e, true);
      });
      canvas.addEventListener('mouseup', function(e) { UmbracastWeb.OnButton(e, false); });
      canvas.addEventListener('mousemove', function(e) {
        var place = UmbracastWeb.Place(e);
        UmbracastWeb.Queue({ kind: 2, x: place[0], y: place[1] });
      });
      canvas.addEventListener('mouseleave', function() { UmbracastWeb.Queue({ kind: 6 }); });
      canvas.addEventListener('wheel', function(e) { UmbracastWeb.OnWheel(e); }, { passive: false });
      // The right button's menu and the back and forward buttons' navigation
      // are the program's buttons here.
      canvas.addEventListener('contextmenu', function(e) { e.preventDefault(); });
      canvas.addEventListener('auxclick', function(e) { e.preventDefault(); });
      canvas.addEventListener('focus', function() { UmbracastWeb.Queue({ kind: 5, gained: true }); });
      canvas.addEventListener('blur', function() {
        // Keys released elsewhere never come back to the canvas: the program
        // is told they went up before it loses the focus.
        Object.keys(UmbracastWeb.held).forEach(function(code) {
          var key = UmbracastWeb.held[code];
          UmbracastWeb.events.push({ kind: 1, down: false, repeat: false, virtualKey: key[0], scanCode: key[1],
                                     extended: key[2], text: '', locks: null });
        });
        UmbracastWeb.held = {};
        UmbracastWeb.Queue({ kind: 5, gained: false });
      });
    },
  },
  $UmbracastWeb__postset:
    // The page may ask to close as soon as the program is loaded.
    "Module['umbracastRequestClose'] = function() { UmbracastWeb.closePending = true; UmbracastWeb.Wake(); };" +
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
    var canvas = Module['canvas'];
    if (!canvas) return 0;
    UmbracastWeb.Listen(canvas);
    return 1;
  },

  // Takes the oldest event of the canvas into `fields` (its kind first, 0 when
  // there is none; what follows is read by video.cpp) and a key's text.
  umbracast_web_take_event__deps: ['$UmbracastWeb'],
  umbracast_web_take_event: function(fields, text, textSize) {
    var e = UmbracastWeb.events.shift();
    var values = !e ? [0]
      : e.kind == 1 ? [1, e.down, e.repeat, e.virtualKey, e.scanCode, e.extended, e.locks ? 1 : 0,
                       e.locks && e.locks[0], e.locks && e.locks[1], e.locks && e.locks[2]]
      : e.kind == 3 ? [3, e.x, e.y, e.button, e.down]
      : e.kind == 4 ? [4, e.x, e.y, e.delta, e.horizontal]
      : e.kind == 5 ? [5, e.gained]
      : [e.kind, e.x || 0, e.y || 0];
    for (var i = 0; i < 10; ++i) HEAP32[(fields >> 2) + i] = values[i] ? Number(values[i]) : 0;
    stringToUTF8(e && e.text || '', text, textSize);
    return values[0];
  },

  umbracast_web_pending__deps: ['$UmbracastWeb'],
  umbracast_web_pending: function() {
    return UmbracastWeb.events.length > 0 || UmbracastWeb.closePending ? 1 : 0;
  },

  // Suspends the program until the canvas has an event or a close request
  // comes, or `milliseconds` have passed (-1: no limit); the browser draws
  // and answers meanwhile.
  umbracast_web_wait_event__deps: ['$UmbracastWeb'],
  umbracast_web_wait_event: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) {
      var timer = milliseconds >= 0 ? setTimeout(function() { UmbracastWeb.Wake(); }, milliseconds) : 0;
      UmbracastWeb.waking = function() {
        clearTimeout(timer);
        wakeUp();
      };
    });
  },

  // Suspends the program for `milliseconds`, the browser running meanwhile.
  umbracast_web_sleep: function(milliseconds) {
    return Asyncify.handleSleep(function(wakeUp) { setTimeout(wakeUp, milliseconds); });
  },

  // The pointer's last place on the screen; 0 before the first it was seen at.
  umbracast_web_cursor_pos__deps: ['$UmbracastWeb'],
  umbracast_web_cursor_pos: function(x, y) {
    if (UmbracastWeb.originX === null) return 0;
    HEAP32[x >> 2] = UmbracastWeb.screenX;
    HEAP32[y >> 2] = UmbracastWeb.screenY;
    return 1;
  },

  // A window made on the canvas takes the keyboard focus, as a new window
  // does, and learns where it is on the screen (as near as a page can tell
  // before the pointer has been over it: the browser's window, less its frame
  // at the top, plus the canvas's place in the page).
  umbracast_web_take_canvas__deps: ['$UmbracastWeb'],
  umbracast_web_take_canvas: function() {
    var canvas = Module['canvas'];
    var box = canvas.getBoundingClientRect();
    UmbracastWeb.originX = Math.round(window.screenX + box.left + canvas.clientLeft);
    UmbracastWeb.originY = Math.round(window.screenY + Math.max(0, window.outerHeight - window.innerHeight) + box.top +
                                      canvas.clientTop);
    UmbracastWeb.screenX = UmbracastWeb.originX;
    UmbracastWeb.screenY = UmbracastWeb.originY;
    UmbracastWeb.Queue({ kind: 7, x: UmbracastWeb.originX, y: UmbracastWeb.originY });
    if (document.activeElement !== canvas) canvas.focus({ preventScroll: true });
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
    document.title = UTF8ToString(title);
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
      // The emulation gives each program it generates a white colour
      // attribute, also a program that has none (location -1): WebGL then
      // records INVALID_VALUE, which the program's next glGetError would get,
      // and may warn on the console. A call for no attribute does nothing.
      var vertexAttrib4fv = made.vertexAttrib4fv;
      made.vertexAttrib4fv = function(index, values) {
        if (index >= 0) vertexAttrib4fv.call(this, index, values);
      };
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
    UmbracastWeb.ended = true;
    UmbracastWeb.events = [];
    UmbracastWeb.CallPage('umbracastOnExit', code);
  },

  umbracast_web_screen_size: function(width, height) {
    HEAP32[width >> 2] = typeof screen != 'undefined' ? screen.width : 0;
    HEAP32[height >> 2] = typeof screen != 'undefined' ? screen.height : 0;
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
  umbracast_emu_glShadeModel__deps: ['glShadeModel'],
  umbracast_emu_glShadeModel: function(mode) { _glShadeModel(mode); },
});
