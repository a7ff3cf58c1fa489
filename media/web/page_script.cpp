// The page's `tessel` object. Each method checks its arguments as the page
// calls it ("Invalid method arguments" when a check fails), keeps the
// callback it was given under a new id, and posts {name, args} as JSON to
// the engine's message handler "tessel", with the view's page key: the
// handler is there in every frame, framed remote pages included, and only
// the top frame's script knows the key. Answers come back through
// tessel.__receive: "tessel_v8_callback" calls a kept callback (and drops
// it when the runtime is done with it), "tessel_v8_message" calls a global
// function of the page and posts its return value back.
//
// The conversions between script values and the engine's values carry the
// names the runtime's side uses (page_values.h): arrays become lists, other
// objects (functions too) dictionaries of their own keys, 32-bit integers
// ints and other numbers doubles; null and undefined leave an element
// empty and a key out.
#include "media/web/page_script.h"

namespace tessel::media::web {

namespace {

const char *const kScript = R"JS(
var tessel;
if (!tessel) tessel = {};
(function () {
  var handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.tessel;
  var pagekey = "@PAGEKEY@";
  var callbacks = {};
  var nextcallbackid = 0;
  function cefvalue_v8tolistelement(v) {
    if (Array.isArray(v)) return cefvalue_v8arraytolist(v);
    if (v !== null && (typeof v === 'object' || typeof v === 'function')) return cefvalue_v8objecttodict(v);
    if (typeof v === 'string' || typeof v === 'boolean') return v;
    if (typeof v === 'number') return v;
    return null;
  }
  function cefvalue_v8arraytolist(a) {
    var out = [];
    for (var i = 0; i < a.length; i++) out.push(cefvalue_v8tolistelement(a[i]));
    return out;
  }
  function cefvalue_v8objecttodict(o) {
    var out = {};
    Object.keys(o).forEach(function (k) {
      var v = cefvalue_v8tolistelement(o[k]);
      if (v !== null) out[k] = v;
    });
    return out;
  }
  function post(name, args) {
    if (!handler) return;
    handler.postMessage({key: pagekey, message: JSON.stringify({name: name, args: args})});
  }
  function keep(fnAndMore) {
    var id = nextcallbackid++;
    callbacks[id] = fnAndMore;
    return id;
  }
  function invalid() { throw new Error('Invalid method arguments'); }
  function isName(s) { return typeof s === 'string' && s.length > 0; }
  function isFunction(f) { return typeof f === 'function'; }
  function rest(args, from) { return Array.prototype.slice.call(args, from); }

  tessel.getDict = function (name, result_function) {
    if (arguments.length < 2 || !isName(name) || !isFunction(result_function)) invalid();
    post('tessel_getDict_call', [keep(rest(arguments, 1)), name]);
  };
  tessel.setDict = function (name, obj_val) {
    if (arguments.length < 2 || !isName(name) || obj_val === null || typeof obj_val !== 'object') invalid();
    post('tessel_setDict_call', [name, cefvalue_v8objecttodict(obj_val)]);
  };
  tessel.outlet = function (name) {
    if (arguments.length < 1) invalid();
    post('tessel_outlet_call', cefvalue_v8arraytolist(rest(arguments, 0)));
  };
  tessel.bindInlet = function (message_name, callback_function) {
    if (arguments.length < 2 || !isName(message_name) || !isFunction(callback_function)) invalid();
    post('tessel_bindInlet_call', [keep(rest(arguments, 1)), message_name]);
  };
  tessel.send = function () {
    if (arguments.length < 1 || typeof arguments[0] !== 'string') invalid();
    post('tessel_send_call', cefvalue_v8arraytolist(rest(arguments, 0)));
  };
  ['getTesselVersion', 'getDraggedFiles', 'getDroppedFiles', 'openFileDialog', 'openFolderDialog']
    .forEach(function (m) {
      tessel[m] = function (callback_function) {
        if (arguments.length < 1 || !isFunction(callback_function)) invalid();
        post('tessel_' + m + '_call', [keep(rest(arguments, 0))]);
      };
    });
  // What the runtime sends the page.
  Object.defineProperty(tessel, '__receive', {value: function (name, args) {
    if (name === 'tessel_v8_callback') {
      var entry = callbacks[args[0]];
      if (!entry) return false;
      if (args[1] === true) delete callbacks[args[0]];
      return entry[0].apply(null, args.slice(2).concat(entry.slice(1))) === true;
    }
    if (name === 'tessel_v8_message') {
      var fn = typeof args[1] === 'string' ? window[args[1]] : undefined;
      if (typeof fn !== 'function') return false;
      var value;
      try { value = fn.apply(window, args.slice(2)); } catch (e) { return true; }
      if (value !== undefined)
        post('tessel_v8_message_return_value', [args[0], cefvalue_v8tolistelement(value)]);
      return true;
    }
    return false;
  }});
})();
)JS";

} // namespace

const char *pageScriptText() { return kScript; }

std::string pageDeliveryScript(const std::string &name, const std::string &argsJson) {
    // Both texts are JSON already: a name is a plain identifier and the
    // arguments a JSON array, which is a script expression as it stands.
    return "window.tessel && window.tessel.__receive && window.tessel.__receive(\"" + name + "\", " + argsJson + ");";
}

} // namespace tessel::media::web
