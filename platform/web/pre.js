// Runs before the program's own script sets up its output: what the program
// writes to stderr goes to the console as warnings, all but the GL
// emulation's notice of itself, which it gives at every start ("do not
// expect it to work"): a note for whoever builds with it, not for a visitor's
// console. A page's own Module.printErr still gets everything else.
(function() {
  var printErr = Module['printErr'];
  Module['printErr'] = function(text) {
    if (/^WARNING: using emscripten GL (immediate mode )?emulation/.test(text)) return;
    if (printErr) printErr(text);
    else console.warn(text);
  };
})();
