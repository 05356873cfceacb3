// Kept path look-ups for the in-memory file system. The page writes the game
// folder once per load, and the engine opens the same few files thousands of
// times in a show (the weapon tables anew for every load, as the viewer
// does): without this each opening walks and re-normalises its whole path in
// JavaScript. A kept look-up is dropped as soon as anything is removed or
// renamed; a look-up that fails is never kept, so a file made later is found.
Module['preRun'] = (Module['preRun'] || []).concat([function () {
  var lookupPath = FS.lookupPath;
  var kept = new Map();
  FS.lookupPath = function (path, opts) {
    opts = opts || {};
    if (typeof path !== 'string' || path.charAt(0) !== '/' || opts.recurse_count) return lookupPath(path, opts);
    var key = (opts.parent ? 'p' : '-') + (opts.follow ? 'f' : '-') + (opts.follow_mount === false ? 'm' : '-') + path;
    var found = kept.get(key);
    if (found === undefined) {
      found = lookupPath(path, opts);
      kept.set(key, found);
    }
    return { path: found.path, node: found.node };
  };
  ['unlink', 'rmdir', 'rename', 'symlink', 'mount', 'unmount'].forEach(function (name) {
    var original = FS[name];
    FS[name] = function () {
      kept.clear();
      return original.apply(this, arguments);
    };
  });
}]);
