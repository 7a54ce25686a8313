// The customer screen's one page: its own style and script, no other files.
#include <nlohmann/json.hpp>

#include "app/l10n/tr.h"
#include "app/models/json_text.h"
#include "app/services/booth/booth_screen.h"

namespace {

constexpr const char* kPage = R"PAGE(<!DOCTYPE html>
<html lang="@LANG@">
<head>
<meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>Orvela</title>
<style>
html, body { margin: 0; height: 100%; background: #000; color: #fff; overflow: hidden;
  font-family: "DejaVu Sans", sans-serif; }
#stage img { position: absolute; left: 0; top: 0; width: 100%; height: 100%; object-fit: contain; opacity: 0; }
#stage img.photo { transition: opacity 0.7s; }
#live { transition: opacity 0.3s; }
#stage img.on { opacity: 1; }
#live.mirror { transform: scaleX(-1); }
#stage, #waiting { position: absolute; left: 0; top: 0; right: 0; bottom: 0; transition: right 0.6s, bottom 0.6s; }
#waiting { display: flex; align-items: center; justify-content: center; color: #9a9a9a; font-size: 4vmin; }
#panel { position: absolute; right: 0; top: 0; width: 42%; height: 100%; display: flex; flex-direction: column;
  align-items: center; justify-content: center; text-align: center; }
body.sharing #stage, body.sharing #waiting { right: 42%; }
#qr { box-sizing: border-box; width: min(34vw, 72vh); height: min(34vw, 72vh); padding: 2vmin;
  background: #fff; border-radius: 2vmin; }
#line1 { font-size: 4.6vmin; font-weight: bold; margin: 3vmin 2vmin 0; }
#line2 { font-size: 3vmin; opacity: 0.7; margin: 1vmin 2vmin 0; }
@media (orientation: portrait) {
  #panel { top: auto; bottom: 0; width: 100%; height: 50%; }
  body.sharing #stage, body.sharing #waiting { right: 0; bottom: 50%; }
  #qr { width: min(70vw, 34vh); height: min(70vw, 34vh); }
}
#count { position: absolute; left: 0; top: 0; right: 0; bottom: 0; display: flex; align-items: center;
  justify-content: center; font-size: 55vmin; font-weight: 900; text-shadow: 0 0 4vmin rgba(0, 0, 0, 0.6);
  pointer-events: none; }
#caption { position: absolute; left: 0; bottom: 0; padding: 1vmin 2vmin; font-size: 2.4vmin;
  background: rgba(0, 0, 0, 0.55); }
[hidden] { display: none !important; }
</style>
</head>
<body>
<div id="stage"><img class="photo" alt=""><img class="photo" alt=""><img id="live" alt=""></div>
<div id="waiting"></div>
<div id="panel" hidden><img id="qr" alt="QR"><div id="line1">@LINE1@</div><div id="line2">@LINE2@</div></div>
<div id="count" hidden></div>
<div id="caption"><b>Orvela</b><span id="info"></span></div>
<script>
(function () {
  "use strict";
  var texts = @TEXTS@;
  var byId = function (id) { return document.getElementById(id); };
  var stage = byId("stage"), live = byId("live"), waiting = byId("waiting"), panel = byId("panel");
  var qr = byId("qr"), count = byId("count"), info = byId("info");
  var layers = Array.prototype.slice.call(stage.querySelectorAll("img.photo"));
  var front = 0, shownId = null, shownLink = null, counting = false;

  // Where each element lies, for whoever checks the page's layout.
  function boxes() {
    document.documentElement.setAttribute("data-box", "0 0 " + window.innerWidth + " " + window.innerHeight);
    layers.concat([live, qr, byId("line1"), byId("line2"), waiting, count, byId("caption")]).forEach(function (el) {
      var r = el.getBoundingClientRect();
      el.setAttribute("data-box", [r.left, r.top, r.width, r.height].map(Math.round).join(" "));
    });
  }

  function showPhoto(id) {
    var next = new Image();
    next.onload = function () {
      // The loaded image itself becomes the back layer: no second request for it.
      var back = 1 - front;
      next.className = "photo";
      next.alt = "";
      stage.replaceChild(next, layers[back]);
      layers[back] = next;
      void next.offsetWidth;
      next.classList.add("on");
      layers[front].classList.remove("on");
      front = back;
      waiting.hidden = true;
      boxes();
    };
    next.src = texts.base + "latest.jpg?v=" + encodeURIComponent(id);
  }

  function update(state) {
    counting = state.countdown !== null && state.countdown !== undefined;
    count.hidden = !counting;
    if (counting) count.textContent = String(state.countdown);
    if (state.live) {
      if (!live.getAttribute("src")) live.src = texts.base + "live.mjpg?t=" + Date.now();
      live.classList.add("on");
      waiting.hidden = true;
    } else if (live.getAttribute("src")) {
      live.classList.remove("on");
      live.removeAttribute("src");
    }
    live.classList.toggle("mirror", state.mirror === true);
    if (state.latestId) {
      if (state.latestId !== shownId) {
        shownId = state.latestId;
        showPhoto(shownId);
      }
    } else {
      shownId = null;
      layers.forEach(function (layer) { layer.classList.remove("on"); });
      waiting.hidden = state.live === true;
    }
    info.textContent = (state.session ? " \u00b7 " + state.session : "") + " \u00b7 " +
      texts.photos.replace("{n}", String(state.shots));
    var sharing = state.finished === true && !!state.shareLink;
    if (sharing && state.shareLink !== shownLink) {
      shownLink = state.shareLink;
      qr.src = texts.base + "qr.svg?v=" + encodeURIComponent(shownLink);
    }
    panel.hidden = !sharing;
    document.body.classList.toggle("sharing", sharing);
    boxes();
  }

  function poll() {
    fetch(texts.base + "state.json", { cache: "no-store" })
      .then(function (answer) { return answer.json(); })
      .then(update)
      .catch(function () {})
      .then(function () { setTimeout(poll, counting ? 250 : 1000); });
  }

  window.addEventListener("resize", boxes);
  document.addEventListener("transitionend", boxes);
  qr.addEventListener("load", boxes);
  waiting.textContent = texts.waiting;
  boxes();
  poll();
})();
</script>
</body>
</html>
)PAGE";

std::string escapeHtml(const QString& text) {
    std::string escaped;
    for (const char c : text.toStdString()) {
        switch (c) {
        case '&': escaped += "&amp;"; break;
        case '<': escaped += "&lt;"; break;
        case '>': escaped += "&gt;"; break;
        case '"': escaped += "&quot;"; break;
        default: escaped += c;
        }
    }
    return escaped;
}

// JSON inside a script element: a "<" could close the element, so it is written as \u003c
// (it can stand only inside a JSON string).
std::string scriptJson(const nlohmann::ordered_json& value) {
    std::string json = jsonText(value);
    std::string safe;
    for (const char c : json) {
        if (c == '<')
            safe += "\\u003c";
        else
            safe += c;
    }
    return safe;
}

void fill(std::string& page, const std::string& mark, const std::string& value) {
    page.replace(page.find(mark), mark.size(), value);
}

}  // namespace

std::string BoothScreen::page() const {
    const QString invitation = QStringLiteral("Scan to get your photos");
    const bool vietnamese = l10n::isVietnamese();
    nlohmann::ordered_json texts;
    texts["photos"] = l10n::tr(QStringLiteral("{n} photos")).toStdString();
    texts["waiting"] = l10n::tr(QStringLiteral("Waiting for the first photo…")).toStdString();
    // The script's requests carry the key, whichever address the page was opened by.
    texts["base"] = "/" + key_ + "/";
    std::string page = kPage;
    fill(page, "@LANG@", vietnamese ? "vi" : "en");
    fill(page, "@LINE1@", escapeHtml(l10n::tr(invitation)));
    fill(page, "@LINE2@", escapeHtml(vietnamese ? invitation : l10n::inVietnamese(invitation)));
    fill(page, "@TEXTS@", scriptJson(texts));
    return page;
}
