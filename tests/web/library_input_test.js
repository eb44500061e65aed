// The page-side helpers of input_test.cpp (linked with --js-library beside
// library_web_test.js): the test's requests to its driver (input_driver.js),
// what the browser itself reported of the events the driver made, and keys
// made in the page itself for the browser's own keys.
mergeInto(LibraryManager.library, {
  // Asks the driver to make the input `json` describes (see input_driver.js).
  web_input_ask: function(json) {
    var request = UTF8ToString(json);
    if (window.umbracastReport) window.umbracastReport(JSON.stringify({ kind: 'input', request: JSON.parse(request) }));
    else console.log('no driver for the input request ' + request);
  },
  // From now on, the screen coordinates of each wheel event the canvas gets.
  web_input_watch_wheel: function() {
    Module['umbracastTestWheel'] = [];
    Module['canvas'].addEventListener('wheel', function(e) {
      Module['umbracastTestWheel'].push([e.screenX, e.screenY]);
    });
  },
  web_input_wheel_screen: function(index, x, y) {
    var at = Module['umbracastTestWheel'][index];
    if (!at) return 0;
    HEAP32[x >> 2] = at[0];
    HEAP32[y >> 2] = at[1];
    return 1;
  },
  web_input_canvas_focused: function() {
    return document.activeElement === Module['canvas'] ? 1 : 0;
  },
  // A key pressed and released on the canvas by the page itself (no browser
  // acts on such keys, so the browser's own keys can be tried); 1 when the
  // press was taken from the browser (its default prevented).
  web_input_page_key: function(code, key, modifiers) {
    var init = { code: UTF8ToString(code), key: UTF8ToString(key), bubbles: true, cancelable: true,
                 altKey: !!(modifiers & 1), ctrlKey: !!(modifiers & 2), metaKey: !!(modifiers & 4),
                 shiftKey: !!(modifiers & 8) };
    var canvas = Module['canvas'];
    var taken = !canvas.dispatchEvent(new KeyboardEvent('keydown', init));
    canvas.dispatchEvent(new KeyboardEvent('keyup', init));
    return taken ? 1 : 0;
  },
  // A timer of the page's; whether it has run since it was set.
  web_input_set_timer: function(milliseconds) {
    Module['umbracastTestTimer'] = false;
    setTimeout(function() { Module['umbracastTestTimer'] = true; }, milliseconds);
  },
  web_input_timer_ran: function() {
    return Module['umbracastTestTimer'] ? 1 : 0;
  },
});
