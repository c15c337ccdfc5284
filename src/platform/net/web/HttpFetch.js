// The browser's half of HttpSession: fetch() on the page's main thread, the body streamed back
// to the waiting worker thread chunk by chunk (vz_fetch_* below are its C entry points).
Module['vzFetch'] = {
  live: {},
  start: function (id, url, method, body, contentType) {
    var ctl = new AbortController();
    var entry = { ctl: ctl, stopped: false };
    this.live[id] = entry;
    var init = { method: method, signal: ctl.signal, cache: 'no-store', credentials: 'same-origin',
                 redirect: method === 'POST' ? 'manual' : 'follow' };
    if (method === 'POST') init.body = body, init.headers = { 'Content-Type': contentType };
    var finish = function (error) {
      if (!(id in Module['vzFetch'].live)) return;
      delete Module['vzFetch'].live[id];
      var p = error ? allocateUTF8(error) : 0;
      Module['_vz_fetch_done'](id, p);
      if (p) _free(p);
    };
    fetch(url, init).then(function (res) {
      var finalUrl = res.type === 'opaqueredirect' ? '' : (res.url || url);
      var length = Number(res.headers.get('Content-Length'));
      var u = allocateUTF8(finalUrl);
      var go = Module['_vz_fetch_head'](id, res.type === 'opaqueredirect' ? 302 : res.status,
                                        isFinite(length) && res.headers.has('Content-Length') ? length : -1, u);
      _free(u);
      if (!go || method !== 'GET' || !res.body) {
        if (res.body && !go) ctl.abort();
        finish(null);
        return;
      }
      var reader = res.body.getReader();
      var pump = function () {
        return reader.read().then(function (r) {
          if (r.done) return finish(null);
          var n = r.value.length;
          var p = _malloc(n);
          HEAPU8.set(r.value, p);
          var more = Module['_vz_fetch_data'](id, p, n);
          _free(p);
          if (!more) { ctl.abort(); return finish(null); }
          return pump();
        });
      };
      return pump();
    }).catch(function (e) {
      finish(String(e && e.message ? e.message : e) || 'network error');
    });
  },
  abort: function (id) {
    var entry = this.live[id];
    if (entry) entry.ctl.abort();
  },
};
