// The page-side helpers of the C++ test programs in this folder (linked with
// --js-library): they look at what the page sees (canvas, title, shown lines,
// the swap hook) and play the page's part (a close request, a browser whose
// WebGL has no stencil buffer).
mergeInto(LibraryManager.library, {
  // The console's warnings and errors from the moment the program is loaded.
  web_test_console_count__postset:
    "Module['umbracastTestConsole'] = [];" +
    "['warn', 'error'].forEach(function(level) {" +
    "  var write = console[level];" +
    "  console[level] = function() {" +
    "    Module['umbracastTestConsole'].push(Array.prototype.join.call(arguments, ' '));" +
    "    return write.apply(console, arguments);" +
    "  };" +
    "});",
  web_test_console_count: function() {
    return Module['umbracastTestConsole'].length;
  },
  web_test_record_lines: function() {
    Module['umbracastTestLines'] = [];
    if (Module['umbracastTestRecording']) return;
    Module['umbracastTestRecording'] = true;
    var shown = Module['umbracastShowLine'];
    Module['umbracastShowLine'] = function(line) {
      Module['umbracastTestLines'].push(line);
      if (shown) shown(line);
    };
  },
  web_test_line_count: function() {
    return Module['umbracastTestLines'].length;
  },
  web_test_line_is: function(index, text) {
    return Module['umbracastTestLines'][index] === UTF8ToString(text) ? 1 : 0;
  },
  web_test_title_is: function(text) {
    return document.title === UTF8ToString(text) ? 1 : 0;
  },
  web_test_canvas_size: function(width, height) {
    HEAP32[width >> 2] = Module['canvas'].width;
    HEAP32[height >> 2] = Module['canvas'].height;
  },
  web_test_request_close: function() {
    Module['umbracastRequestClose']();
  },
  // Records each call of the page's swap hook: its frame number, how many
  // animation frames had been asked for so far, and the green of the centre
  // pixel of the frame about to be presented.
  web_test_watch_swaps: function() {
    Module['umbracastTestSwaps'] = [];
    Module['umbracastTestFrameRequests'] = 0;
    if (!Module['umbracastTestCounting']) {
      Module['umbracastTestCounting'] = true;
      var requestAnimationFrame = window.requestAnimationFrame;
      window.requestAnimationFrame = function(callback) {
        ++Module['umbracastTestFrameRequests'];
        return requestAnimationFrame.call(window, callback);
      };
    }
    Module['umbracastBeforeSwap'] = function(frame) {
      var gl = Module['umbracastGL'];
      var pixel = new Uint8Array(4);
      gl.readPixels(320, 240, 1, 1, gl.RGBA, gl.UNSIGNED_BYTE, pixel);
      Module['umbracastTestSwaps'].push({ frame: frame, green: pixel[1], requests: Module['umbracastTestFrameRequests'] });
    };
  },
  // A page whose swap hook throws.
  web_test_throwing_swap_hook: function() {
    Module['umbracastBeforeSwap'] = function() { throw new Error('a faulty page hook'); };
  },
  web_test_unwatch_swaps: function() {
    delete Module['umbracastBeforeSwap'];
  },
  web_test_swap_count: function() {
    return Module['umbracastTestSwaps'].length;
  },
  // 1 when frame numbers count up by one and the program asked for an
  // animation frame between each two swaps.
  web_test_swaps_ascend: function() {
    var swaps = Module['umbracastTestSwaps'];
    for (var i = 1; i < swaps.length; ++i) {
      if (swaps[i].frame != swaps[i - 1].frame + 1 || !(swaps[i].requests > swaps[i - 1].requests)) return 0;
    }
    return 1;
  },
  // 1 when the program asked for exactly one animation frame between each
  // two swaps: one frame drawn per animation frame.
  web_test_swaps_one_frame_apart: function() {
    var swaps = Module['umbracastTestSwaps'];
    for (var i = 1; i < swaps.length; ++i) {
      if (swaps[i].requests != swaps[i - 1].requests + 1) return 0;
    }
    return swaps.length > 1 ? 1 : 0;
  },
  web_test_swaps_green: function() {
    return Module['umbracastTestSwaps'].every(function(swap) { return swap.green == 255; }) ? 1 : 0;
  },
  web_test_first_frame_recorded: function() {
    return typeof Module['umbracastFirstFrame'] == 'number' ? 1 : 0;
  },
  // From now on the browser has no WebGL (as the page's ?nowebgl makes it).
  web_test_drop_webgl: function() {
    var getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(kind) {
      if (/webgl/.test(kind)) return null;
      return getContext.apply(this, arguments);
    };
  },
  // From now on the browser's WebGL contexts come without a stencil buffer.
  web_test_drop_stencil: function() {
    var getContext = HTMLCanvasElement.prototype.getContext;
    HTMLCanvasElement.prototype.getContext = function(kind, attributes) {
      if (attributes) attributes = Object.assign({}, attributes, { stencil: false });
      return getContext.call(this, kind, attributes);
    };
  },
});
