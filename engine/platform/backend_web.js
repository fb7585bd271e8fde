// backend_web.js - the Web Audio half of audio_device_web.cpp (an emscripten
// JS library). Sounds are read from the page's file system and decoded by
// the browser once; each playing sound is a voice: a buffer source through
// its own panner and gain into the music or the effects bus. Pausing stops
// the source and remembers the position; resuming starts a new source there.
mergeInto(LibraryManager.library, {
  $BFAudio: {
    ctx: null, musicBus: null, effectBus: null,
    buffers: {}, decoding: {}, failed: {},
    music: null, effects: {}, nextChannel: 0,

    load: function (path) {
      if (path in BFAudio.buffers || path in BFAudio.decoding) return true;
      if (path in BFAudio.failed) return false;
      var bytes;
      try { bytes = FS.readFile(path); } catch (e) { BFAudio.failed[path] = true; return false; }
      BFAudio.decoding[path] = [];
      var copy = bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength);
      BFAudio.ctx.decodeAudioData(copy, function (buffer) {
        var waiting = BFAudio.decoding[path];
        delete BFAudio.decoding[path];
        BFAudio.buffers[path] = buffer;
        waiting.forEach(function (v) { if (!v.stopped && !v.paused) BFAudio.start(v); });
      }, function (err) {
        delete BFAudio.decoding[path];
        BFAudio.failed[path] = true;
        console.warn('cannot decode ' + path + ': ' + err);
      });
      return true;
    },

    voice: function (path, loop, rate, pan, gain, bus) {
      var v = { path: path, loop: loop, rate: rate, offset: 0, startedAt: 0,
                source: null, paused: false, stopped: false, onEnd: null };
      v.gain = BFAudio.ctx.createGain();
      v.gain.gain.value = gain;
      var last = v.gain;
      if (pan !== 0 && BFAudio.ctx.createStereoPanner) {
        v.panner = BFAudio.ctx.createStereoPanner();
        v.panner.pan.value = pan;
        v.panner.connect(v.gain);
        last = v.panner;
      }
      v.input = last;
      v.gain.connect(bus);
      if (path in BFAudio.buffers) BFAudio.start(v);
      else if (path in BFAudio.decoding) BFAudio.decoding[path].push(v);
      return v;
    },

    start: function (v) {
      var buffer = BFAudio.buffers[v.path];
      var s = BFAudio.ctx.createBufferSource();
      s.buffer = buffer;
      s.loop = v.loop;
      s.playbackRate.value = v.rate;
      s.connect(v.input);
      s.onended = function () {
        if (v.source !== s) return;
        v.source = null;
        v.stopped = true;
        if (v.onEnd) v.onEnd();
      };
      v.source = s;
      v.startedAt = BFAudio.ctx.currentTime;
      s.start(0, buffer.duration > 0 ? v.offset % buffer.duration : 0);
    },

    halt: function (v) {
      if (!v.source) return;
      var s = v.source;
      v.source = null;
      s.onended = null;
      try { s.stop(); } catch (e) {}
    },

    control: function (v, what) {
      if (!v || v.stopped) return;
      if (what === 0) {          // stop
        BFAudio.halt(v);
        v.stopped = true;
        v.gain.disconnect();
        if (v.onEnd) v.onEnd();
      } else if (what === 1) {   // pause
        if (v.paused) return;
        v.paused = true;
        if (v.source) v.offset += (BFAudio.ctx.currentTime - v.startedAt) * v.rate;
        BFAudio.halt(v);
      } else if (what === 2) {   // resume
        if (!v.paused) return;
        v.paused = false;
        if (v.path in BFAudio.buffers) BFAudio.start(v);
      } else if (what === 3) {   // rewind
        v.offset = 0;
        if (v.source) { BFAudio.halt(v); BFAudio.start(v); }
      }
    },
  },

  bf_audio_open__deps: ['$BFAudio'],
  bf_audio_open: function () {
    var Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return 0;
    try { BFAudio.ctx = new Context(); } catch (e) { return 0; }
    BFAudio.musicBus = BFAudio.ctx.createGain();
    BFAudio.effectBus = BFAudio.ctx.createGain();
    BFAudio.musicBus.connect(BFAudio.ctx.destination);
    BFAudio.effectBus.connect(BFAudio.ctx.destination);
    // Browsers start a page's audio only after a touch, click or key.
    var wake = function () { if (BFAudio.ctx.state === 'suspended') BFAudio.ctx.resume(); };
    ['pointerdown', 'touchend', 'mousedown', 'keydown'].forEach(function (name) {
      window.addEventListener(name, wake, true);
    });
    return 1;
  },

  bf_audio_load__deps: ['$BFAudio'],
  bf_audio_load: function (path) { return BFAudio.load(UTF8ToString(path)) ? 1 : 0; },

  bf_audio_play_music__deps: ['$BFAudio'],
  bf_audio_play_music: function (path, loop) {
    var p = UTF8ToString(path);
    if (!BFAudio.load(p)) return 0;
    BFAudio.control(BFAudio.music, 0);
    BFAudio.music = BFAudio.voice(p, !!loop, 1, 0, 1, BFAudio.musicBus);
    return 1;
  },

  bf_audio_music__deps: ['$BFAudio'],
  bf_audio_music: function (what) { BFAudio.control(BFAudio.music, what); },

  // The music's volume moves every frame while a fade runs: each change is
  // glided over a few milliseconds so the steps are not heard.
  bf_audio_music_volume__deps: ['$BFAudio'],
  bf_audio_music_volume: function (v) {
    var g = BFAudio.musicBus.gain;
    if (g.setTargetAtTime) {
      g.cancelScheduledValues(BFAudio.ctx.currentTime);
      g.setTargetAtTime(v, BFAudio.ctx.currentTime, 0.01);
    } else {
      g.value = v;
    }
  },

  bf_audio_play_effect__deps: ['$BFAudio'],
  bf_audio_play_effect: function (path, loop, pitch, pan, gain) {
    var p = UTF8ToString(path);
    if (!BFAudio.load(p)) return -1;
    var channel = BFAudio.nextChannel++;
    if (BFAudio.nextChannel > 0x3fffffff) BFAudio.nextChannel = 0;
    var v = BFAudio.voice(p, !!loop, pitch, pan, gain, BFAudio.effectBus);
    v.onEnd = function () { if (BFAudio.effects[channel] === v) delete BFAudio.effects[channel]; };
    if (!v.stopped) BFAudio.effects[channel] = v;
    return channel;
  },

  bf_audio_effect__deps: ['$BFAudio'],
  bf_audio_effect: function (channel, what) {
    if (channel >= 0) { BFAudio.control(BFAudio.effects[channel], what); return; }
    Object.keys(BFAudio.effects).forEach(function (c) { BFAudio.control(BFAudio.effects[c], what); });
  },

  bf_audio_effect_seconds__deps: ['$BFAudio'],
  bf_audio_effect_seconds: function (path) {
    var buffer = BFAudio.buffers[UTF8ToString(path)];
    return buffer ? buffer.duration : 0;
  },

  // A voice cut short to make room for a newer one: a quick fade, then stop.
  bf_audio_effect_fade_out__deps: ['$BFAudio'],
  bf_audio_effect_fade_out: function (channel, seconds) {
    var v = BFAudio.effects[channel];
    if (!v || v.stopped) return;
    var now = BFAudio.ctx.currentTime;
    v.gain.gain.cancelScheduledValues(now);
    v.gain.gain.setValueAtTime(v.gain.gain.value, now);
    v.gain.gain.linearRampToValueAtTime(0, now + seconds);
    if (v.source) { try { v.source.stop(now + seconds); } catch (e) {} }
    delete BFAudio.effects[channel];
  },

  bf_audio_effect_volume__deps: ['$BFAudio'],
  bf_audio_effect_volume: function (v) { BFAudio.effectBus.gain.value = v; },
});
